/*
 * Checks a date picker that may hold no value and a list view with keyed columns. The picker is
 * taken through a series of values, and after each one both what it holds and how often it raised
 * Change are compared. The list view is checked through its own methods and through the Qt item
 * tree beneath them, so that titles and cell texts are those on display.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/controls/dt_picker.h"
#include "platform/controls/list_view.h"

using namespace Qt::StringLiterals;
using platform::controls::DTPicker;
using platform::controls::ListView;

namespace {

TEST(DTPickerTest, HoldsADateTimeOrNothingAndRaisesChangeOncePerChange) {
    DTPicker picker(DTPicker::Format::Date);
    QSignalSpy change(&picker, &DTPicker::Change);
    EXPECT_FALSE(picker.Value().has_value());
    EXPECT_EQ(picker.text().trimmed(), QString());

    const QDateTime moment(QDate(2026, 3, 7), QTime(14, 25, 36));
    // One setValue, the value then held and the number of Change signals from this step alone, as
    // the spy is cleared before each.
    struct Step {
        std::optional<QDateTime> set;
        std::optional<QDateTime> value;
        int changes;
    };
    // Each step starts from what the one before left. The date below the range therefore counts
    // one change, as it empties a picker that held a value, while the invalid one finds it already
    // empty and counts none.
    const Step steps[] = {
        {moment, moment, 1},
        {moment, moment, 0},             // the same value: no change
        {std::nullopt, std::nullopt, 1}, // emptied
        {std::nullopt, std::nullopt, 0}, // already empty
        {QDateTime(), std::nullopt, 0},  // an invalid value empties
        {moment.addDays(1), moment.addDays(1), 1},
        {QDateTime(QDate(1752, 9, 14), QTime(0, 0)), std::nullopt, 1}, // below the range
    };
    for (const Step& s : steps) {
        change.clear();
        picker.setValue(s.set);
        EXPECT_EQ(picker.Value(), s.value);
        EXPECT_EQ(change.count(), s.changes);
    }
    // A value keeps its whole date and time whatever the picker shows.
    DTPicker timePicker(DTPicker::Format::Time);
    timePicker.setValue(moment);
    EXPECT_EQ(timePicker.Value(), moment);
    EXPECT_EQ(timePicker.text(), u"14:25:36"_s);
    picker.setValue(moment);
    EXPECT_EQ(picker.text(), u"07/03/2026"_s);
}

TEST(ListViewTest, ColumnsCarryKeysTitlesAndTwipWidthsAndItemsTheirSubItems) {
    ListView view;
    view.ColumnHeaderAdd(u"A"_s, u"A"_s, 100);
    view.ColumnHeaderAdd(u"B"_s, u"B"_s, 100);
    view.setColumnHeaderText(0, u"Libellé"_s);
    view.setColumnHeaderWidth(1, 3000);
    EXPECT_EQ(view.columnCount(), 2);
    EXPECT_EQ(view.ColumnHeaderKey(1), u"B"_s);
    // Columns count from 0, so 2 is past the end and gives an empty key instead of an error.
    EXPECT_EQ(view.ColumnHeaderKey(2), QString());
    EXPECT_EQ(view.headerItem()->text(0), u"Libellé"_s);
    EXPECT_EQ(view.headerItem()->text(1), u"B"_s);
    EXPECT_EQ(view.ColumnHeaderWidth(0), 105) << "100 twips is 7 pixels of 15 twips";
    // 3000 twips are exactly 200 pixels, so this width comes back unrounded.
    EXPECT_EQ(view.ColumnHeaderWidth(1), 3000);

    view.ListItemAdd(u"Titre"_s, {u"<titre>"_s});
    view.ListItemAdd(u"Seul"_s);
    ASSERT_EQ(view.topLevelItemCount(), 2);
    // Sub-items fill the columns from 1 on, as column 0 holds the item's own text; an item without
    // any reads as empty there.
    EXPECT_EQ(view.topLevelItem(0)->text(1), u"<titre>"_s);
    EXPECT_EQ(view.topLevelItem(1)->text(1), QString());
}

} // namespace

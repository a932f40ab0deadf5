/*
 * Checks the conversions between the text cells of a grid row and what a detail page holds: picker
 * days and times, the joined last-publication text, tick values and numbers. Tables of cases go
 * through free functions of records, some from cell to control and some back. A fixed moment is
 * passed in as now, so the cases that fall back on the current day or time have a known result.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "common/date_vb.h"
#include "qt_print.h"
#include "records/page_values.h"
#include "test_moment.h"

using namespace Qt::StringLiterals;
using common::DateVb;

namespace {

using recordstest::kNow;
using recordstest::kToday;

DateVb moment(QDate day, QTime time) {
    return DateVb::fromQDateTime(QDateTime(day, time));
}

TEST(PageValues, DayAndTimeCellsFillThePickers) {
    const DateVb now = moment(kToday, kNow);
    const struct {
        QString day;
        QString time;
        QDateTime pickedDay;
        QTime pickedTime;
    } kCases[] = {
        {u"20261213"_s, u"093000"_s, QDateTime(QDate(2026, 12, 13), QTime(0, 0)), QTime(9, 30)},
        // An empty day is now; 70 minutes carry into the hour.
        {QString(), u"087000"_s, QDateTime(kToday, kNow), QTime(9, 10)},
        // A day past its month's end runs into the next one; a blank time is midnight.
        {u"20260230"_s, QString(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)), QTime(0, 0)},
        // Whole days are dropped: 25 hours and 61 seconds.
        {u"20260101"_s, u"250061"_s, QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QTime(1, 1, 1)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.day.toStdString() + " " + c.time.toStdString());
        EXPECT_EQ(records::dayOfCell(c.day, now).toQDateTime(), c.pickedDay);
        // The time is laid on the day of now, whatever the day cell holds: 087000 is 8 hours and
        // 70 minutes, so 09:10 on kToday.
        EXPECT_EQ(records::timeOfDayOfCell(c.time, now).toQDateTime(),
                  QDateTime(kToday, c.pickedTime));
    }
}

TEST(PageValues, TheLastPublicationJoinsItsDayAndTime) {
    // MM means the month in the date picture and the minutes in the time picture.
    const records::DateTimePictures pictures{.date = u"dd/MM/yyyy"_s, .time = u"HH:MM:SS"_s};
    const struct {
        QString day;
        QString time;
        QString text;
    } kCases[] = {
        {QString(), u"143000"_s, QString()},
        {u"   "_s, u"143000"_s, QString()},
        {u"20260301"_s, u"143000"_s, u"01/03/2026 14:30:00"_s},
        {u"20260301"_s, u"146000"_s, u"01/03/2026 15:00:00"_s},
        {u"20260301"_s, QString(), u"01/03/2026 00:00:00"_s},
    };
    // A day that is empty or only blanks gives no text even with a time beside it. 146000 carries
    // its 60 minutes into the hour and gives 15:00:00.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.day.toStdString() + "|" + c.time.toStdString());
        EXPECT_EQ(records::lastPublicationText(c.day, c.time, pictures), c.text);
    }
}

TEST(PageValues, TheLastPublicationBoxGivesItsCells) {
    const struct {
        QString box;
        std::optional<std::pair<QString, QString>> cells;
    } kCases[] = {
        {u"01/03/2026 14:30:00"_s, std::pair{u"20260301"_s, u"143000"_s}},
        {u"  1/3/2026 9:05  "_s, std::pair{u"20260301"_s, u"090500"_s}},
        {u"01/03/2026"_s, std::pair{u"20260301"_s, u"000000"_s}},
        {QString(), std::nullopt},
        {u"pas une date"_s, std::nullopt},
        {u"31/02/2026 10:00:00"_s, std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.box.toStdString());
        // Missing seconds or a missing time become zeros. A day that does not exist, such as
        // 31/02, gives no cells, whereas dayOfCell runs 20260230 on into 2 March.
        EXPECT_EQ(records::lastPublicationCells(c.box), c.cells);
    }
}

TEST(PageValues, ControlsGiveTheirCells) {
    // Check boxes: ticked, unticked, greyed.
    EXPECT_EQ(records::cellOfCheckValue(1), u"1"_s);
    EXPECT_EQ(records::cellOfCheckValue(0), u"0"_s);
    EXPECT_EQ(records::cellOfCheckValue(2), u"0"_s);
    EXPECT_TRUE(records::tickedByCell(u"1"_s));
    // Only the exact text "1" ticks a box: a trailing blank is enough to leave it unticked.
    for (const QString& cell : {u"O"_s, u"1 "_s, u"2"_s, QString()}) {
        EXPECT_FALSE(records::tickedByCell(cell)) << cell.toStdString();
    }

    // Pickers: their value, or now when they hold none.
    const DateVb now = moment(kToday, kNow);
    const QDateTime picked(QDate(2025, 2, 3), QTime(4, 5, 6));
    EXPECT_EQ(records::dayCellOf(picked, now), u"20250203"_s);
    EXPECT_EQ(records::timeCellOf(picked, now), u"040506"_s);
    EXPECT_EQ(records::dayCellOf(std::nullopt, now), u"20261214"_s);
    EXPECT_EQ(records::timeCellOf(std::nullopt, now), u"101520"_s);

    // Numbers: the leading number, halves to even.
    const struct {
        QString cell;
        int32_t value;
    } kNumbers[] = {{u"250.5"_s, 250}, {u"99.5"_s, 100}, {u"12ab"_s, 12}, {QString(), 0}};
    // 250.5 goes down to 250 and 99.5 up to 100; reading stops at the first letter, and an empty
    // cell counts as 0.
    for (const auto& c : kNumbers) {
        EXPECT_EQ(records::numberOfCell(c.cell), c.value) << c.cell.toStdString();
    }
}

} // namespace

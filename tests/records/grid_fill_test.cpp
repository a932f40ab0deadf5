/*
 * Checks the steps of a grid fill that need no window or engine: choosing the file, key and range
 * to read, sorting the entries, and holding a record's bytes in between. An entry is one string
 * made of a padded title and a padded code, so a sort of strings can order by title and then by
 * code, and the code can be taken out again afterwards.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include "qt_print.h"
#include "records/grid_fill.h"

using namespace Qt::StringLiterals;

namespace {

// Pads the parts to 60 and 8 characters, so the code sits at the same place in every entry
// whatever the length of the title.
QString entry(const QString& title, const QString& code) {
    return records::fillEntry(title.leftJustified(60, u' '), code.leftJustified(8, u' '));
}

TEST(GridFill, EntriesComeByTitleThenCodeWhateverTheirFirstCharacter) {
    // The entries are out of order on purpose, with three spellings of one title under codes 7, 3
    // and 1, which must come out as 1, 3, 7.
    std::vector<QString> entries{
        entry(u"beta"_s, u"POD00007"_s),  entry(u"Beta"_s, u"POD00003"_s),
        entry(u"Alpha"_s, u"POD00010"_s), entry(u"Œuvre"_s, u"POD00020"_s),
        entry(u"Écho"_s, u"POD00021"_s),  entry(u"zèbre"_s, u"POD00022"_s),
        entry(u"Zebre"_s, u"POD00023"_s), entry(u"Beta"_s, u"POD00001"_s),
    };
    // Code decides only between titles the sort holds equal: "Zebre" with POD00023 still comes
    // before "zèbre" with POD00022.
    records::sortEntries(entries);
    QStringList codes;
    for (const QString& e : entries) {
        codes << records::codeOfEntry(e).trimmed();
    }
    // French order without regard to case or accents; equal titles by code.
    EXPECT_EQ(codes, (QStringList{u"POD00010"_s, u"POD00001"_s, u"POD00003"_s, u"POD00007"_s,
                                  u"POD00021"_s, u"POD00020"_s, u"POD00023"_s, u"POD00022"_s}));

    std::vector<QString> none;
    records::sortEntries(none);
    EXPECT_TRUE(none.empty());
}

TEST(GridFill, EachGridSelectsItsKeyRange) {
    // Index 0 reads file 43 by title. Index 1 reads file 44, by show code when one is given, even
    // a partial one such as "POD0000", and by title when the code is blank.
    const struct {
        const char* name;
        int16_t idx;
        QString showKey;
        QString title;
        int16_t file;
        int16_t key;
        QString start;
    } kCases[] = {
        {"shows by title", 0, u"POD00001"_s, u"Al"_s, 43, 1, u"Al"_s},
        {"episodes of a show", 1, u"POD0000"_s, u"Al"_s, 44, 1, u"POD0000"_s},
        {"episodes by title", 1, u"   "_s, u"Al"_s, 44, 2, u"Al"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto selection = records::fillSelection(c.idx, c.showKey, c.title);
        // The selection is dereferenced below, so an empty one must stop the test here.
        ASSERT_TRUE(selection.has_value());
        EXPECT_EQ(selection->file, c.file);
        EXPECT_EQ(selection->key, c.key);
        EXPECT_TRUE(selection->range.start.startsWith(c.start));
        EXPECT_TRUE(selection->range.end.startsWith(c.start));
        // Both bounds begin with the prefix and differ after it, so the range is not empty and
        // stays among the keys with that prefix.
        EXPECT_LT(selection->range.start, selection->range.end);
    }
    // An index without a grid gives no selection instead of a default one.
    EXPECT_FALSE(records::fillSelection(2, QString(), QString()).has_value());
    EXPECT_FALSE(records::fillSelection(-1, QString(), QString()).has_value());
}

// A record kept between the selection and the filling comes back byte for byte, whatever ends it.
TEST(GridFill, AHeldRecordComesBackWhole) {
    const QByteArray kImages[] = {
        QByteArray("POD00001Titre") + QByteArray(3987, ' '),
        QByteArray("POD00001Titre") + QByteArray(3987, '\0'),
        QByteArray("POD00001 \0 \0") + QByteArray(3986, ' '),
        QByteArray(4000, ' '),
        QByteArray(4008, '\0'),
        QByteArray(3999, ' ') + 'x',
        QByteArray(),
    };
    for (const QByteArray& image : kImages) {
        // The images differ mostly in how they end, so the trace shows the last 16 bytes.
        SCOPED_TRACE(image.right(16).toHex().toStdString());
        const records::HeldRecord held(image);
        // The target has the size of the image and is full of 'z', so a byte that `restoreInto`
        // failed to write, a trailing blank or NUL for example, would show.
        QByteArray restored(image.size(), 'z');
        held.restoreInto(restored);
        EXPECT_EQ(restored, image);
    }
}

} // namespace

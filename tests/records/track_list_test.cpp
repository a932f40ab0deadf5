/*
 * Checks how a track's code picks its nature, how a record becomes a list row, and when a scan by
 * category must stop, calling the functions directly on values built here.
 */
#include <gtest/gtest.h>

#include "database/lib_data_btrieve_buffers.h"
#include "qt_print.h"
#include "records/track_list.h"

using namespace Qt::StringLiterals;
using T = Lib_Data_BTRieve::TBtrBuf022;

namespace {

TEST(TrackList, CodesNameTheirNature) {
    const struct {
        QString code;
        int named;
        int listedUnder;
    } kCases[] = {
        {u"JIN01"_s, 1, 1}, {u"LIN02"_s, 2, 2}, {u"RUB03"_s, 3, 3},
        {u"INF04"_s, 4, 4}, {u"MUS01"_s, 0, 0}, {u"PRE01"_s, 0, -1},
        {u"jin01"_s, 0, 0}, {u"JI"_s, 0, 0},    {QString(), 0, 0},
    };
    // PRE01 alone separates the two functions: 0 from namedNature, -1 from categoryNature.
    // Lower-case jin01 gives 0 in both, so case counts here, unlike in trackKeyPastEnd.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(records::namedNature(c.code), c.named);
        EXPECT_EQ(records::categoryNature(c.code), c.listedUnder);
    }
}

TEST(TrackList, RowsAndTheEndOfTheCategoryScan) {
    T track;
    // Blanks the whole record first, so fields left unset hold padding.
    track.image().fill(' ');
    track.setText(T::Code, u"JIN00001"_s);
    track.setText(T::Titre, u"  Générique  "_s);
    track.setText(T::Version, u" Courte "_s);
    EXPECT_EQ(records::trackRow(track),
              (records::TrackRow{u"Générique"_s, u"Courte"_s, u"JIN00001"_s}));
    // With an empty title, the row falls back on the code.
    track.setText(T::Titre, QString());
    EXPECT_EQ(records::trackRow(track).title, u"Morceau: JIN00001"_s);

    // Keys are the category code then the title: a key of the category is not past its end,
    // whatever the case of either.
    const QString category = u"JIN01"_s;
    EXPECT_FALSE(records::trackKeyPastEnd(u"JIN01"_s, category));
    EXPECT_FALSE(records::trackKeyPastEnd(u"jin01"_s, category));
    // JIN02 shares the letters JIN but is past the end: the digits count too.
    EXPECT_TRUE(records::trackKeyPastEnd(u"JIN02"_s, category));
    EXPECT_TRUE(records::trackKeyPastEnd(u"LIN01"_s, category));
}

} // namespace

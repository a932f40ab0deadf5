/*
 * Checks how a grid row of texts becomes the fixed-width fields of a show, image or episode
 * record. The tests build a sparse row with row(), pass it to recordFromRow with the row as first
 * filled (empty when there is none), a record buffer and a moment, then read the fields back. A
 * buffer reused between calls carries its values on, and several tests rest on that to tell a
 * field rewritten from a field left alone. Columns count from 1, indexes into the row from 0.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "database/lib_data_btrieve_buffers.h"
#include "qt_print.h"
#include "records/page_values.h"
#include "records/record_from_row.h"
#include "test_moment.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
using records::RowRecord;

namespace {

using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;

using recordstest::kMoment;

// A row of `count` empty cells with the given ones set, column 1 first.
QStringList row(int count, std::initializer_list<std::pair<int, QString>> cells) {
    // A column must lie between 1 and count: column 9 lands at index 8, which is why a result is
    // read with cells.at(8).
    QStringList r(count);
    for (const auto& [column, text] : cells) {
        r[column - 1] = text;
    }
    return r;
}

// Reduced to numbers, the errors compare with a plain vector, which checks their count and order
// at once.
std::vector<int32_t> numbersOf(const std::vector<common::Error>& errors) {
    std::vector<int32_t> numbers;
    for (const common::Error& e : errors) {
        numbers.push_back(e.number());
    }
    return numbers;
}

TEST(RecordFromRow, ImageCellsBecomeTheImageRecord) {
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A text counts for the
    // number it begins with, 12ab for 12, and an empty one for 0. A flag cell gives O for 1, and N
    // for 0, empty or a blank.
    const struct {
        int32_t column;
        QString cell;
        const db::Field& field;
        int32_t value; // for numbers
        const char16_t* flag;
    } kCells[] = {
        {32, u"2.5"_s, I::Largeur, 2, nullptr}, {32, u"3.5"_s, I::Largeur, 4, nullptr},
        {33, u""_s, I::Hauteur, 0, nullptr},    {33, u"12ab"_s, I::Hauteur, 12, nullptr},
        {31, u"1"_s, I::Publier, 0, u"O"},      {31, u"0"_s, I::Publier, 0, u"N"},
        {31, u""_s, I::Publier, 0, u"N"},       {31, u" "_s, I::Publier, 0, u"N"},
    };
    for (const auto& c : kCells) {
        SCOPED_TRACE(c.column);
        SCOPED_TRACE(c.cell.toStdString());
        // A new buffer for each cell, so a value from the case before cannot pass for this one.
        I image;
        const auto result = records::recordFromRow(
            RowRecord::ShowImage, row(38, {{c.column, c.cell}}), {}, image, kMoment);
        EXPECT_TRUE(result.errors.empty());
        if (c.flag != nullptr) {
            EXPECT_EQ(image.text(c.field), QString::fromUtf16(c.flag));
        } else {
            EXPECT_EQ(image.longValue(c.field), c.value);
        }
    }

    // A number too large for its Integer is one error; the field keeps what it held, the other
    // columns still go.
    I image;
    // The 1 is set first so that a kept field differs from one reset to 0; 40000 is above 32767,
    // the highest value of a 16-bit Integer.
    image.setInteger(I::TypeDimension, 1);
    const auto result = records::recordFromRow(
        RowRecord::ShowImage, row(38, {{27, u"40000"_s}, {22, u"Logo"_s}}), {}, image, kMoment);
    EXPECT_EQ(numbersOf(result.errors), std::vector<int32_t>{common::err::Overflow});
    EXPECT_EQ(image.integer(I::TypeDimension), 1);
    EXPECT_EQ(image.text(I::Titre).trimmed(), u"Logo"_s);
    // This is not the highest column used: cells 32 and 33 reach fields above, yet the answer is
    // 31.
    EXPECT_EQ(records::lastColumnRead(RowRecord::ShowImage), 31);
}

TEST(RecordFromRow, PageControlsBecomeFields) {
    // Check boxes: ticked, unticked, greyed.
    const struct {
        int value;
        const char16_t* stored;
    } kChecks[] = {{1, u"O"}, {0, u"N"}, {1, u"O"}, {2, u"N"}};
    // One buffer serves all four values. The second 1 puts O back before the greyed 2, so the last
    // N must have been written and not left over from the unticked case.
    S show;
    for (const auto& c : kChecks) {
        SCOPED_TRACE(c.value);
        const auto result = records::recordFromRow(
            RowRecord::Show, row(38, {{4, records::cellOfCheckValue(c.value)}}), {}, show, kMoment);
        EXPECT_TRUE(result.errors.empty());
        EXPECT_EQ(show.text(S::Publier), QString::fromUtf16(c.stored));
    }

    // Lists with nothing chosen.
    const auto lists = records::recordFromRow(
        RowRecord::Show, row(38, {{19, u"-1"_s}, {20, u"-1"_s}}), {}, show, kMoment);
    EXPECT_TRUE(lists.errors.empty());
    EXPECT_EQ(show.integer(S::IdxLangue), -1);
    EXPECT_EQ(show.integer(S::IdxEncodage), -1);
    A episode;
    static_cast<void>(
        records::recordFromRow(RowRecord::Episode, row(34, {{31, u"-1"_s}}), {}, episode, kMoment));
    // The field is one character wide, so of -1 only the minus sign is stored, whereas the show's
    // Integer fields hold the whole number.
    EXPECT_EQ(episode.text(A::Publication), u"-"_s);

    // The last publication box, through its two cells.
    const struct {
        // The box reads day first: 01/03/2026 is stored as 20260301. A valid date stands before
        // each unusable one, so the blanks have to overwrite a stored day and time.
        QString box;
        const char16_t* day;
        const char16_t* time;
    } kPublications[] = {{u"01/03/2026 14:30:00"_s, u"20260301", u"143000"},
                         {u""_s, u"        ", u"      "},
                         {u"01/03/2026 14:30:00"_s, u"20260301", u"143000"},
                         {u"pas une date"_s, u"        ", u"      "}};
    for (const auto& p : kPublications) {
        SCOPED_TRACE(p.box.toStdString());
        // A box without a readable date gives no pair; both cells are then left empty and the
        // fields become 8 and 6 blanks.
        const auto cells = records::lastPublicationCells(p.box);
        const QStringList r = row(
            34, {{32, cells ? cells->first : QString()}, {33, cells ? cells->second : QString()}});
        static_cast<void>(records::recordFromRow(RowRecord::Episode, r, {}, episode, kMoment));
        EXPECT_EQ(episode.text(A::DatePublication), QString::fromUtf16(p.day));
        EXPECT_EQ(episode.text(A::HeurePublication), QString::fromUtf16(p.time));
    }
}

TEST(RecordFromRow, ColumnsLeftAsFilledKeepTheStoredFields) {
    // What the publication wrote since the page was filled stays unless the page changed it.
    A episode;
    episode.setText(A::Libelle, u"Avant"_s);
    episode.setText(A::SonPublie, u"O"_s);
    episode.setLong(A::TailleFichierSon, 123456);
    // The row as filled disagrees with the record on purpose, as it does when the record was
    // written after the page was loaded. Only index 2, column 3, is changed below, so only Libelle
    // may move.
    const QStringList filled =
        row(34, {{1, u"ART00001"_s}, {3, u"Avant"_s}, {34, u"0"_s}, {28, u"0"_s}, {27, u"1"_s}});
    QStringList page = filled;
    page[2] = u"Titre changé"_s;
    const auto result = records::recordFromRow(RowRecord::Episode, page, filled, episode, kMoment);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(episode.text(A::Libelle).trimmed(), u"Titre changé"_s);
    EXPECT_EQ(episode.text(A::SonPublie), u"O"_s);
    EXPECT_EQ(episode.longValue(A::TailleFichierSon), 123456);

    // Without the row as filled, every column goes.
    static_cast<void>(records::recordFromRow(RowRecord::Episode, page, {}, episode, kMoment));
    EXPECT_EQ(episode.text(A::SonPublie), u"N"_s);
    EXPECT_EQ(episode.longValue(A::TailleFichierSon), 0);
}

TEST(RecordFromRow, EpisodeDayAndStamps) {
    A episode;
    const auto first =
        records::recordFromRow(RowRecord::Episode, row(34, {{9, u"  "_s}}), {}, episode, kMoment);
    EXPECT_EQ(first.cells.at(8), u"20261214"_s) << "a blank day is today, in the row too";
    EXPECT_EQ(episode.text(A::DateAPublier), u"20261214"_s);
    EXPECT_EQ(episode.text(A::DateCreation), u"20261214101520"_s);
    EXPECT_EQ(episode.text(A::DateModification), u"20261214101520"_s);

    // 65 seconds after 10:15:20 is 10:16:25, which the modification stamp must show while the
    // creation stamp stays.
    const common::DateVb later = kMoment.addSeconds(65);
    const auto second = records::recordFromRow(RowRecord::Episode, row(34, {{9, u"20250101"_s}}),
                                               {}, episode, later);
    EXPECT_EQ(second.cells.at(8), u"20250101"_s);
    EXPECT_EQ(episode.text(A::DateCreation), u"20261214101520"_s) << "kept once set";
    EXPECT_EQ(episode.text(A::DateModification), u"20261214101625"_s);

    // A show has no stamps; its port keeps only the number it begins with.
    S show;
    // The leading number of 0021abc is 21, stored left-aligned and padded with blanks to five
    // characters.
    static_cast<void>(
        records::recordFromRow(RowRecord::Show, row(38, {{38, u"0021abc"_s}}), {}, show, kMoment));
    EXPECT_EQ(show.text(S::FTPNoPort), u"21   "_s);
    EXPECT_EQ(records::lastColumnRead(RowRecord::Show), 38);
    EXPECT_EQ(records::lastColumnRead(RowRecord::Episode), 33);
}

TEST(RecordFromRow, ARowShorterThanItsTableReportsEachMissingCell) {
    S show;
    // The show's table reaches column 38, so a row of 35 cells lacks columns 36, 37 and 38: three
    // errors, while the title in column 2 is still stored.
    const auto result =
        records::recordFromRow(RowRecord::Show, row(35, {{2, u"Titre"_s}}), {}, show, kMoment);
    EXPECT_EQ(numbersOf(result.errors), std::vector<int32_t>(3, common::err::InvalidPropertyValue));
    EXPECT_EQ(show.text(S::Libelle).trimmed(), u"Titre"_s);
}

} // namespace

/*
 * Checks how show and episode records become the cells of a grid row, each cell pairing a column
 * number with its text. The tests fill record buffers starting from blank images, pass them to
 * showRowCells or episodeRowCells, and compare the returned cells in two ways: by text, looked up
 * by column, and by the sequence in which they come. An image record's status and an optional
 * linked track decide which cells a row holds, so both are varied while the main record stays
 * largely the same.
 */
#include <QStringList>
#include <algorithm>

#include <gtest/gtest.h>

#include "database/lib_data_btrieve_buffers.h"
#include "qt_print.h"
#include "records/row_cells.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
using records::CellValue;
using records::ImageRecord;

namespace {

using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;

// A record as the podcast tests store it: blank text fields, zero numbers.
S blankShow() {
    S b;
    // The fill comes first because it overwrites the whole image; done after the setters, it would
    // put spaces over the zeros.
    b.image().fill(' ');
    for (const db::Field& f : {S::FTPCnx, S::IdxLangue, S::IdxEncodage}) {
        b.setInteger(f, 0);
    }
    return b;
}

A blankEpisode() {
    A b;
    b.image().fill(' ');
    for (const db::Field& f : {A::IdxType, A::BitRate, A::LienPermanent}) {
        b.setInteger(f, 0);
    }
    // These two go through the long setter: TailleFichierSon later takes 123456, more than 16 bits
    // hold.
    b.setLong(A::FrequenceSon, 0);
    b.setLong(A::TailleFichierSon, 0);
    return b;
}

// The texts of columns `from` to `to` of a row, empty for a column the row does not write.
QStringList columns(const std::vector<CellValue>& row, int32_t from, int32_t to) {
    QStringList texts;
    for (int32_t c = from; c <= to; ++c) {
        const auto it =
            std::find_if(row.begin(), row.end(), [c](const CellValue& v) { return v.column == c; });
        texts << (it == row.end() ? u"<none>"_s : it->text);
    }
    return texts;
}

// Keeps the sequence and any repeats, which the lookup by column in columns() cannot show.
std::vector<int32_t> order(const std::vector<CellValue>& row) {
    std::vector<int32_t> columns;
    for (const CellValue& v : row) {
        columns.push_back(v.column);
    }
    return columns;
}

TEST(RowCells, ShowCellsWithAndWithoutImageRecord) {
    S show = blankShow();
    show.setText(S::Id, u"POD10"_s);
    show.setText(S::Libelle, u"  Alpha  "_s);
    show.setText(S::Publier, u"O"_s);
    show.setText(S::Sujet, u" Sujet "_s);
    show.setText(S::FluxStandard, u"N"_s);
    show.setText(S::PublierSon, u"O"_s);
    show.setInteger(S::IdxLangue, 33);
    show.setText(S::FormatFichierSon, u"<Id_Emission>  "_s);

    // Filled with values unlike the defaults, so that the Missing case also proves the buffer is
    // ignored: SliderV is 250 here, yet column 29 must read 31.
    I image;
    image.image().fill(' ');
    image.setText(I::Titre, u"  Le titre "_s);
    image.setText(I::URL, u"http://radio.example/i.jpg  "_s);
    image.setInteger(I::TypeDimension, 1);
    image.setInteger(I::Verrouillage, 0);
    image.setInteger(I::SliderV, 250);
    image.setInteger(I::SliderH, 120);
    image.setText(I::Publier, u"O"_s);
    image.setLong(I::Largeur, 144);
    image.setLong(I::Hauteur, 250);

    const auto missing = records::showRowCells(show, image, ImageRecord::Missing);
    // The code keeps its padding to eight characters, while the title loses the blanks on both
    // sides: "  Alpha  " gives "Alpha".
    EXPECT_EQ(columns(missing, 1, 4), (QStringList{u"POD10   "_s, u"Alpha"_s, u"Sujet"_s, u"1"_s}))
        << "the code as stored";
    EXPECT_EQ(columns(missing, 19, 19), QStringList{u"33"_s});
    EXPECT_EQ(columns(missing, 22, 33),
              (QStringList{u""_s, u""_s, u""_s, u""_s, u""_s, u"2"_s, u"1"_s, u"31"_s, u"88"_s,
                           u"0"_s, u"1"_s, u""_s}));
    EXPECT_EQ(columns(missing, 34, 38),
              (QStringList{u"0"_s, u""_s, u"1"_s, u"<Id_Emission>"_s, u"21"_s}));

    const auto found = records::showRowCells(show, image, ImageRecord::Found);
    EXPECT_EQ(columns(found, 22, 33),
              (QStringList{u"Le titre"_s, u""_s, u""_s, u""_s, u"http://radio.example/i.jpg"_s,
                           u"1"_s, u"0"_s, u"250"_s, u"120"_s, u"1"_s, u"144"_s, u"250"_s}));

    const auto unreadable = records::showRowCells(show, image, ImageRecord::Unreadable);
    // Unreadable differs from Missing: no cell at all is written for columns 22 to 33, rather than
    // defaults, and the show's own columns after them still are.
    EXPECT_EQ(columns(unreadable, 22, 33), QStringList(12, u"<none>"_s));
    EXPECT_EQ(columns(unreadable, 34, 37), columns(missing, 34, 37));

    // The fill's order: the show, the port, the image, the show's last columns.
    std::vector<int32_t> expected;
    for (int32_t c = 1; c <= 21; ++c) {
        expected.push_back(c);
    }
    // Column 38 falls between 21 and 22, so the row is not in ascending column order.
    expected.push_back(38);
    for (int32_t c = 22; c <= 37; ++c) {
        expected.push_back(c);
    }
    EXPECT_EQ(order(found), expected);
    EXPECT_EQ(order(missing), expected);
}

TEST(RowCells, PortColumnTakesTheLeadingNumberOr21) {
    // Blank, zero and non-numeric ports all fall back to 21. Leading blanks are skipped, so " 990
    // " gives 990, and 65535 must come through without turning negative.
    const struct {
        const char16_t* port;
        const char16_t* cell;
    } kCases[] = {{u"     ", u"21"},   {u"0    ", u"21"},    {u"abc  ", u"21"},
                  {u"2121 ", u"2121"}, {u"65535", u"65535"}, {u" 990 ", u"990"}};
    const I image;
    for (const auto& c : kCases) {
        SCOPED_TRACE(QString::fromUtf16(c.port).toStdString());
        // A fresh record for each case, so that no port text carries over from the one before.
        S show = blankShow();
        show.setText(S::FTPNoPort, QString::fromUtf16(c.port));
        EXPECT_EQ(columns(records::showRowCells(show, image, ImageRecord::Missing), 38, 38),
                  QStringList{QString::fromUtf16(c.cell)});
    }
}

TEST(RowCells, EpisodeCellsPublicationDateAndLinkedTrack) {
    A episode = blankEpisode();
    episode.setText(A::Id, u"ART00001"_s);
    episode.setText(A::IdEmission, u"POD00001"_s);
    episode.setText(A::Ordre, u"00001"_s);
    episode.setText(A::Libelle, u"A lié"_s);
    episode.setText(A::IdMorceau, u"00000001"_s);
    // Puts zero bytes where blankEpisode() left spaces. The replacement has the field's own width,
    // so the fields after it keep their offsets.
    episode.image().replace(A::DatePublication.offset, A::DatePublication.width,
                            QByteArray(A::DatePublication.width, '\0'));
    episode.setText(A::HeurePublication, u"120000"_s);
    episode.setInteger(A::IdxType, 2);
    episode.setLong(A::TailleFichierSon, 123456);
    episode.setText(A::Publier, u"O"_s);
    episode.setInteger(A::LienPermanent, 1);
    episode.setText(A::GUID, u"  guid-1 "_s);
    db::TBtrBuf022 track;
    track.image().fill(' ');
    track.setText(db::TBtrBuf022::Titre, u"La vie en rose  "_s);

    const auto linked = records::episodeRowCells(episode, &track);
    EXPECT_EQ(columns(linked, 1, 6), (QStringList{u"ART00001"_s, u"00001"_s, u"A lié"_s, u""_s,
                                                  u"POD00001"_s, u"00000001"_s}));
    EXPECT_EQ(columns(linked, 17, 18), (QStringList{u"1"_s, u"guid-1"_s}));
    EXPECT_EQ(columns(linked, 22, 22), QStringList{u"2"_s});
    EXPECT_EQ(columns(linked, 26, 28), (QStringList{u"La vie en rose"_s, u"1"_s, u"123456"_s}));
    EXPECT_EQ(columns(linked, 32, 34), (QStringList{u""_s, u"120000"_s, u"0"_s}))
        << "a date never written reads as empty";

    // An empty text leaves the field blank, and column 6 then shows eight spaces because codes are
    // not trimmed.
    episode.setText(A::IdMorceau, QString());
    const auto unlinked = records::episodeRowCells(episode, nullptr);
    // Without a track the cell is left out, not written empty.
    EXPECT_EQ(columns(unlinked, 26, 26), QStringList{u"<none>"_s});
    EXPECT_EQ(columns(unlinked, 6, 6), QStringList{u"        "_s}) << "a code keeps its blanks";

    std::vector<int32_t> expected;
    for (int32_t c = 1; c <= 33; ++c) {
        if (c != 26) {
            expected.push_back(c);
        }
    }
    // Copied before 26 is added: the linked row is 1 to 25, 27 to 33, then 26 and 34, and the
    // unlinked one goes straight from 33 to 34.
    std::vector<int32_t> withoutTrack = expected;
    withoutTrack.push_back(34);
    EXPECT_EQ(order(unlinked), withoutTrack);
    expected.push_back(26);
    expected.push_back(34);
    EXPECT_EQ(order(linked), expected);
}

} // namespace

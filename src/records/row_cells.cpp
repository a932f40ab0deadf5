/*
 * Record buffers become lists of column and text pairs for one grid row. Constant tables say which
 * field goes to which column and how it is formatted; append walks a table and cellOf does the
 * formatting. showRowCells joins the show, its port and its image, and episodeRowCells joins the
 * episode and its track's title. The pairs are not in column order throughout, so a reader must go
 * by each pair's column number and not by its position.
 */
#include "records/row_cells.h"

#include <span>

#include "common/numbers.h"
#include "database/lib_data_btrieve_buffers.h"
#include "records/grid_cells.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;

namespace records {

namespace {

// The least value of the main window's vertical image slider, a show's default image height.
constexpr int kSliderVerticalMin = 31;

// How a field becomes its cell (see records::cellText and its neighbours).
enum class Kind : uint8_t { Stored, Text, Number, Flag };
// `column` is the grid column, counted from 1 for the record's code.
struct Cell {
    int32_t column;
    db::Field field;
    Kind kind;
};

using S = db::TBtrBuf043;
// The table stops at 21 because the next twelve columns come from the image record; the show's
// remaining fields follow in kShowEndCells, and portCell supplies column 38.
constexpr Cell kShowCells[] = {
    {1, S::Id, Kind::Stored},         {2, S::Libelle, Kind::Text},
    {3, S::Sujet, Kind::Text},        {4, S::Publier, Kind::Flag},
    {5, S::Description, Kind::Text},  {6, S::Lien, Kind::Text},
    {7, S::DateAPublier, Kind::Text}, {8, S::HeureAPublier, Kind::Text},
    {9, S::FTPServeur, Kind::Text},   {10, S::FTPUser, Kind::Text},
    {11, S::FTPPW, Kind::Text},       {12, S::FTPDossier, Kind::Text},
    {13, S::FTPCnx, Kind::Number},    {14, S::WebMaster, Kind::Text},
    {15, S::Copyright, Kind::Text},   {16, S::Editeur, Kind::Text},
    {17, S::Categorie, Kind::Text},   {18, S::Domaine, Kind::Text},
    {19, S::IdxLangue, Kind::Number}, {20, S::IdxEncodage, Kind::Number},
    {21, S::Journaliste, Kind::Text},
};
constexpr Cell kShowEndCells[] = {
    {34, S::FluxStandard, Kind::Flag},
    {35, S::FluxSpecifique, Kind::Text},
    {36, S::PublierSon, Kind::Flag},
    {37, S::FormatFichierSon, Kind::Text},
};

using I = db::TBtrBuf045;
// These columns, 22 to 33 without a gap, are the same ones that appendImage fills by position when
// there is no image record. A change of order or number here has to be made there too.
constexpr Cell kImageCells[] = {
    {22, I::Titre, Kind::Text},
    {23, I::Description, Kind::Text},
    {24, I::Lien, Kind::Text},
    {25, I::FichierLocal, Kind::Text},
    {26, I::URL, Kind::Text},
    {27, I::TypeDimension, Kind::Number},
    {28, I::Verrouillage, Kind::Number},
    {29, I::SliderV, Kind::Number},
    {30, I::SliderH, Kind::Number},
    {31, I::Publier, Kind::Flag},
    {32, I::Largeur, Kind::Number},
    {33, I::Hauteur, Kind::Number},
};

using A = db::TBtrBuf044;
// Column 26 is skipped: it comes from the track's record, which episodeRowCells adds after this
// table.
constexpr Cell kEpisodeCells[] = {
    {1, A::Id, Kind::Stored},
    {2, A::Ordre, Kind::Stored},
    {3, A::Libelle, Kind::Text},
    {4, A::Sujet, Kind::Text},
    {5, A::IdEmission, Kind::Stored},
    {6, A::IdMorceau, Kind::Stored},
    {7, A::Description, Kind::Text},
    {8, A::Lien, Kind::Text},
    {9, A::DateAPublier, Kind::Text},
    {10, A::HeureAPublier, Kind::Text},
    {11, A::Auteur, Kind::Text},
    {12, A::Source, Kind::Text},
    {13, A::URL, Kind::Text},
    {14, A::Commentaires, Kind::Text},
    {15, A::Categorie, Kind::Text},
    {16, A::Domaine, Kind::Text},
    {17, A::LienPermanent, Kind::Flag},
    {18, A::GUID, Kind::Text},
    {19, A::Journaliste, Kind::Text},
    {20, A::FichierLocal, Kind::Text},
    {21, A::NomURL, Kind::Text},
    {22, A::IdxType, Kind::Number},
    {23, A::FormatSon, Kind::Text},
    {24, A::FrequenceSon, Kind::Number},
    {25, A::BitRate, Kind::Number},
    {27, A::Publier, Kind::Flag},
    {28, A::TailleFichierSon, Kind::Number},
    {29, A::FluxStandard, Kind::Flag},
    {30, A::FluxSpecifique, Kind::Text},
    {31, A::Publication, Kind::Text},
    {32, A::DatePublication, Kind::Text},
    {33, A::HeurePublication, Kind::Text},
};
// Kept apart from kEpisodeCells so that the flag is added after the track's title.
constexpr Cell kEpisodeEndCells[] = {{34, A::SonPublie, Kind::Flag}};

QString cellOf(const db::RecordBuffer& b, const Cell& c) {
    switch (c.kind) {
    case Kind::Stored:
        return cellTextAsStored(b, c.field);
    case Kind::Number:
        return cellNumber(b, c.field);
    case Kind::Flag:
        return cellFlag(b, c.field);
    case Kind::Text:
        break;
    }
    // Text is handled after the switch, so the function returns a value on every path.
    return cellText(b, c.field);
}

void append(std::vector<CellValue>& row, const db::RecordBuffer& b, std::span<const Cell> cells) {
    for (const Cell& c : cells) {
        row.push_back({c.column, cellOf(b, c)});
    }
}

// A port field that reads as 0 is shown as 21, the standard FTP port. Fifteen significant digits
// print a whole number without decimals or exponent, so 2121 gives "2121".
QString portCell(const db::RecordBuffer& b) {
    const double port = common::leadingNumber(b.text(S::FTPNoPort));
    return port == 0 ? u"21"_s : QString::number(port, 'g', 15);
}

// Any state other than Found or Missing adds nothing: the row then has no entries for columns 22
// to 33, which is different from giving them blank texts.
void appendImage(std::vector<CellValue>& row, const db::RecordBuffer& image, ImageRecord state) {
    if (state == ImageRecord::Found) {
        append(row, image, kImageCells);
    } else if (state == ImageRecord::Missing) {
        // The position in this list decides the column, starting at 22. The five empty texts fill
        // 22 to 26, "2" lands in 27, "1" in 28, the slider's minimum in 29, "88" in 30 and the
        // unticked flag "0" in 31. Adding or removing an entry shifts all that follow.
        const QString defaults[] = {
            QString(), QString(), QString(), QString(),
            QString(), u"2"_s,    u"1"_s,    QString::number(kSliderVerticalMin),
            u"88"_s,   u"0"_s,    u"1"_s,    QString()};
        int32_t column = 22;
        for (const QString& text : defaults) {
            row.push_back({column++, text});
        }
    }
}

} // namespace

// `image` is read only when `imageState` is Found; otherwise its contents do not matter.
std::vector<CellValue> showRowCells(const db::RecordBuffer& show, const db::RecordBuffer& image,
                                    ImageRecord imageState) {
    std::vector<CellValue> row;
    // Room for the fullest row: 21 show cells, the port, 12 image cells and 4 end cells make 38.
    row.reserve(38);
    append(row, show, kShowCells);
    row.push_back({38, portCell(show)});
    appendImage(row, image, imageState);
    append(row, show, kShowEndCells);
    return row;
}

std::vector<CellValue> episodeRowCells(const db::RecordBuffer& episode,
                                       const db::RecordBuffer* track) {
    std::vector<CellValue> row;
    row.reserve(34);
    append(row, episode, kEpisodeCells);
    // Without a track, column 26 gets no entry at all, not an empty text. The 34 places reserved
    // cover 32 episode cells, this title and the closing flag.
    if (track != nullptr) {
        row.push_back({26, cellText(*track, db::TBtrBuf022::Titre)});
    }
    append(row, episode, kEpisodeEndCells);
    return row;
}

} // namespace records

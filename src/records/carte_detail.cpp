/*
 * Serves the fixed tables that tie a page's controls to the grid columns and record fields behind
 * them, plus the small readings that go with them. A caller asks `pageMap` for a page's lines,
 * walks them in order and converts each cell as its line says; `textFieldWidth` works on one such
 * line, `timeCellSeconds` on the text of one cell. The tables are constant. The cell texts kept by
 * `shownCells` are the one state that changes here, and all callers share them.
 */
#include "records/carte_detail.h"

#include <array>

#include "common/errors.h"
#include "common/numbers.h"
#include "database/lib_data_btrieve_buffers.h"

using namespace Qt::StringLiterals;

namespace records {

namespace {

namespace db = Lib_Data_BTRieve;
using C = ControlKind;
using V = Conversion;

// The order of filling is not the order of the columns: the FTP port is filled 11th from column
// 38, so from there the order runs ahead of the column (order 12 reads column 10). Columns 22 to
// 33 come from the image record, the others from the show record. `index` counts within one kind
// of control, so Text 0 and CheckBox 0 are different controls. The GMT line stands after the date
// and time lines because its text is rebuilt from them.
constexpr std::array<PageMapLine, 39> kEmission{{
    {1, 1, &db::TBtrBuf043::Id, C::Text, 0, V::Text},
    {2, 2, &db::TBtrBuf043::Libelle, C::Text, 1, V::Text},
    {3, 3, &db::TBtrBuf043::Sujet, C::Text, 2, V::Text},
    {4, 4, &db::TBtrBuf043::Publier, C::CheckBox, 0, V::Tick},
    {5, 5, &db::TBtrBuf043::Description, C::RichText, 0, V::Text},
    {6, 6, &db::TBtrBuf043::Lien, C::Text, 3, V::Text},
    {7, 7, &db::TBtrBuf043::DateAPublier, C::Date, 0, V::DateOrNow},
    {8, 8, &db::TBtrBuf043::HeureAPublier, C::Time, 1, V::TimeOfDay},
    {9, 0, nullptr, C::Text, 4, V::DateGmt},
    {10, 9, &db::TBtrBuf043::FTPServeur, C::Text, 5, V::Text},
    {11, 38, &db::TBtrBuf043::FTPNoPort, C::Text, 23, V::Text},
    {12, 10, &db::TBtrBuf043::FTPUser, C::Text, 6, V::Text},
    {13, 11, &db::TBtrBuf043::FTPPW, C::Text, 7, V::Text},
    {14, 12, &db::TBtrBuf043::FTPDossier, C::Text, 8, V::Text},
    {15, 13, &db::TBtrBuf043::FTPCnx, C::List, 0, V::ListOrDefault, 0},
    {16, 14, &db::TBtrBuf043::WebMaster, C::Text, 9, V::Text},
    {17, 15, &db::TBtrBuf043::Copyright, C::Text, 10, V::Text},
    {18, 16, &db::TBtrBuf043::Editeur, C::Text, 11, V::Text},
    {19, 17, &db::TBtrBuf043::Categorie, C::Text, 12, V::Text},
    {20, 18, &db::TBtrBuf043::Domaine, C::Text, 13, V::Text},
    {21, 19, &db::TBtrBuf043::IdxLangue, C::List, 1, V::ListOrDefault, 33},
    {22, 20, &db::TBtrBuf043::IdxEncodage, C::List, 2, V::ListOrDefault, 108},
    {23, 21, &db::TBtrBuf043::Journaliste, C::Text, 14, V::Text},
    {24, 22, &db::TBtrBuf045::Titre, C::Text, 15, V::Text},
    {25, 23, &db::TBtrBuf045::Description, C::RichText, 1, V::Text},
    {26, 24, &db::TBtrBuf045::Lien, C::Text, 16, V::Text},
    {27, 25, &db::TBtrBuf045::FichierLocal, C::Text, 17, V::Text},
    {28, 26, &db::TBtrBuf045::URL, C::Text, 18, V::Text},
    {29, 27, &db::TBtrBuf045::TypeDimension, C::Option, 0, V::Number},
    {30, 28, &db::TBtrBuf045::Verrouillage, C::CheckBox, 1, V::Number},
    {31, 29, &db::TBtrBuf045::SliderV, C::SliderVertical, 0, V::Number},
    {32, 30, &db::TBtrBuf045::SliderH, C::SliderHorizontal, 0, V::Number},
    {33, 31, &db::TBtrBuf045::Publier, C::CheckBox, 2, V::Tick},
    {34, 34, &db::TBtrBuf043::FluxStandard, C::CheckBox, 3, V::Tick},
    {35, 35, &db::TBtrBuf043::FluxSpecifique, C::Text, 21, V::Text},
    {36, 36, &db::TBtrBuf043::PublierSon, C::CheckBox, 4, V::Tick},
    {37, 37, &db::TBtrBuf043::FormatFichierSon, C::Text, 22, V::DefaultPattern},
    {0, 32, &db::TBtrBuf045::Largeur, C::NoControl, 0, V::NotShown},
    {0, 33, &db::TBtrBuf045::Hauteur, C::NoControl, 0, V::NotShown},
}};

// Orders 11 and 24 are steps without a column: the GMT text needs both pickers filled, and the
// sound panel needs the local file of order 21. Column 33 has no line of its own, since order 30
// reads it together with column 32. Column 26 has no field because the track title is not stored
// in the episode record. A new column must keep these numbers in step with the grid's column
// table.
constexpr std::array<PageMapLine, 35> kArticle{{
    {1, 1, &db::TBtrBuf044::Id, C::Text, 0, V::Text},
    {2, 2, &db::TBtrBuf044::Ordre, C::Text, 4, V::Text},
    {3, 3, &db::TBtrBuf044::Libelle, C::Text, 1, V::Text},
    {4, 4, &db::TBtrBuf044::Sujet, C::Text, 2, V::Text},
    {5, 5, &db::TBtrBuf044::IdEmission, C::Text, 3, V::Text},
    {6, 6, &db::TBtrBuf044::IdMorceau, C::Text, 5, V::Text},
    {7, 7, &db::TBtrBuf044::Description, C::RichText, 0, V::Text},
    {8, 8, &db::TBtrBuf044::Lien, C::Text, 6, V::Text},
    {9, 9, &db::TBtrBuf044::DateAPublier, C::Date, 0, V::DateOrNow},
    {10, 10, &db::TBtrBuf044::HeureAPublier, C::Time, 1, V::TimeOfDay},
    {11, 0, nullptr, C::Text, 7, V::DateGmt},
    {12, 11, &db::TBtrBuf044::Auteur, C::Text, 8, V::Text},
    {13, 12, &db::TBtrBuf044::Source, C::Text, 10, V::Text},
    {14, 13, &db::TBtrBuf044::URL, C::Text, 11, V::Text},
    {15, 14, &db::TBtrBuf044::Commentaires, C::Text, 9, V::Text},
    {16, 15, &db::TBtrBuf044::Categorie, C::Text, 12, V::Text},
    {17, 16, &db::TBtrBuf044::Domaine, C::Text, 13, V::Text},
    {18, 17, &db::TBtrBuf044::LienPermanent, C::CheckBox, 0, V::Tick},
    {19, 18, &db::TBtrBuf044::GUID, C::Text, 14, V::Text},
    {20, 19, &db::TBtrBuf044::Journaliste, C::Text, 15, V::Text},
    {21, 20, &db::TBtrBuf044::FichierLocal, C::Text, 16, V::Text},
    {22, 21, &db::TBtrBuf044::NomURL, C::Text, 17, V::Text},
    {23, 22, &db::TBtrBuf044::IdxType, C::List, 0, V::List},
    {24, 0, nullptr, C::NoControl, 0, V::Sound},
    {25, 27, &db::TBtrBuf044::Publier, C::CheckBox, 1, V::Tick},
    {26, 34, &db::TBtrBuf044::SonPublie, C::CheckBox, 3, V::Tick},
    {27, 29, &db::TBtrBuf044::FluxStandard, C::CheckBox, 2, V::Tick},
    {28, 30, &db::TBtrBuf044::FluxSpecifique, C::Text, 19, V::Text},
    {29, 31, &db::TBtrBuf044::Publication, C::List, 4, V::ListQuiet},
    {30, 32, &db::TBtrBuf044::DatePublication, C::Text, 20, V::LastPublication},
    {0, 23, &db::TBtrBuf044::FormatSon, C::NoControl, 0, V::NotShown},
    {0, 24, &db::TBtrBuf044::FrequenceSon, C::NoControl, 0, V::NotShown},
    {0, 25, &db::TBtrBuf044::BitRate, C::NoControl, 0, V::NotShown},
    {0, 26, nullptr, C::NoControl, 0, V::NotShown},
    {0, 28, &db::TBtrBuf044::TailleFichierSon, C::NoControl, 0, V::NotShown},
}};

} // namespace

// The spans view constants that last as long as the program, so a caller may keep one. A loop over
// the empty span of another page simply does nothing.
std::span<const PageMapLine> pageMap(int16_t page) {
    if (page == 0) {
        return kEmission;
    }
    if (page == 1) {
        return kArticle;
    }
    return {};
}

// The lists live in a function static: both start empty, and what one caller writes through the
// reference is what the next one reads.
QStringList& shownCells(int16_t page) {
    static std::array<QStringList, 2> cells;
    // Tested before the cast, because -1 as a `size_t` would become a huge index. A wrong page
    // thus raises the program's own subscript error instead of the exception of `at`.
    if (page != 0 && page != 1) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    return cells.at(static_cast<size_t>(page));
}

int32_t textFieldWidth(const PageMapLine& line) {
    const bool isText = line.control == ControlKind::Text || line.control == ControlKind::RichText;
    // Some Text controls show a text that is composed, not copied: the date of last publication
    // joins two columns, so the width of its one field says nothing about the length shown.
    const bool isCopied =
        line.conversion == Conversion::Text || line.conversion == Conversion::DefaultPattern;
    // The null test must precede the look at `type`, as the step lines have no field.
    if (!isText || !isCopied || line.field == nullptr ||
        line.field->type != Lib_Data_BTRieve::FieldType::Text) {
        return 0;
    }
    return line.field->width;
}

// Example: "236100" gives 23 * 3600 + 61 * 60 + 0 = 86460 seconds; one whole day is dropped and 60
// remains, one minute past midnight.
int32_t timeCellSeconds(const QString& cell) {
    // `mid` past the end of a short cell yields an empty text, which counts as 0: "0930" is 34200
    // seconds, half past nine.
    const auto pair = [&](int start) {
        return static_cast<int64_t>(common::leadingNumber(cell.mid(start, 2)));
    };
    const int64_t seconds = pair(0) * 3600 + pair(2) * 60 + pair(4);
    constexpr int64_t kDaySeconds = 86400;
    // In C++ the remainder keeps the sign of the dividend, so a day is added and the remainder
    // taken again: -3600 becomes 82800, and the result stays within 0 to 86399.
    return static_cast<int32_t>(((seconds % kDaySeconds) + kDaySeconds) % kDaySeconds);
}

} // namespace records

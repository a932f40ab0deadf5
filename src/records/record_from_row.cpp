/*
 * A grid row is written into a record buffer by walking a table that ties a column number to a
 * field and a conversion. recordFromRow picks the table by kind, prepares each cell, skips those
 * that equal the earlier row, and sets the rest through setField. A column that fails adds an
 * error and the walk goes on, so one bad cell does not stop the others. Table order counts: errors
 * are gathered in it, and lastColumnRead answers with the last entry.
 */
#include "records/record_from_row.h"

#include <span>

#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "database/lib_data_btrieve_buffers.h"
#include "records/grid_cells.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;

namespace records {

namespace {

// Two columns are prepared first: the port keeps only its number, a blank day is today.
enum class Preparation : uint8_t { None, Port, DayOrToday };
using To = IntoField;
// `column` counts from 1, while the row's list counts from 0. `before` runs ahead of both the
// comparison with the earlier row and the conversion.
struct Column {
    int32_t column;
    const db::Field* field;
    To to;
    Preparation before = Preparation::None;
};

using S = db::TBtrBuf043;
// Columns 22 to 33 are left out because kImage writes them into the image's own record. The port
// entry must stay last for lastColumnRead to give 38.
const Column kShow[] = {
    {1, &S::Id, To::Text},
    {2, &S::Libelle, To::Text},
    {3, &S::Sujet, To::Text},
    {4, &S::Publier, To::Flag},
    {5, &S::Description, To::Text},
    {6, &S::Lien, To::Text},
    {7, &S::DateAPublier, To::Text},
    {8, &S::HeureAPublier, To::Text},
    {9, &S::FTPServeur, To::Text},
    {10, &S::FTPUser, To::Text},
    {11, &S::FTPPW, To::Text},
    {12, &S::FTPDossier, To::Text},
    {13, &S::FTPCnx, To::Number},
    {14, &S::WebMaster, To::Text},
    {15, &S::Copyright, To::Text},
    {16, &S::Editeur, To::Text},
    {17, &S::Categorie, To::Text},
    {18, &S::Domaine, To::Text},
    {19, &S::IdxLangue, To::Number},
    {20, &S::IdxEncodage, To::Number},
    {21, &S::Journaliste, To::Text},
    {34, &S::FluxStandard, To::Flag},
    {35, &S::FluxSpecifique, To::Text},
    {36, &S::PublierSon, To::Flag},
    {37, &S::FormatFichierSon, To::Text},
    {38, &S::FTPNoPort, To::Text, Preparation::Port},
};

using A = db::TBtrBuf044;
// The entries are not in column order: column 34 is read midway and 33 closes the table, so 33 is
// what lastColumnRead gives. Column 26 has no entry, as it shows the title held by the track's
// record.
const Column kEpisode[] = {
    {1, &A::Id, To::Text},
    {5, &A::IdEmission, To::Text},
    {2, &A::Ordre, To::Text},
    {6, &A::IdMorceau, To::Text},
    {3, &A::Libelle, To::Text},
    {4, &A::Sujet, To::Text},
    {7, &A::Description, To::Text},
    {8, &A::Lien, To::Text},
    {9, &A::DateAPublier, To::Text, Preparation::DayOrToday},
    {10, &A::HeureAPublier, To::Text},
    {20, &A::FichierLocal, To::Text},
    {21, &A::NomURL, To::Text},
    {22, &A::IdxType, To::Number},
    {23, &A::FormatSon, To::Text},
    {24, &A::FrequenceSon, To::Number},
    {25, &A::BitRate, To::Number},
    {11, &A::Auteur, To::Text},
    {13, &A::URL, To::Text},
    {14, &A::Commentaires, To::Text},
    {12, &A::Source, To::Text},
    {15, &A::Categorie, To::Text},
    {16, &A::Domaine, To::Text},
    {17, &A::LienPermanent, To::Number},
    {18, &A::GUID, To::Text},
    {19, &A::Journaliste, To::Text},
    {27, &A::Publier, To::Flag},
    {34, &A::SonPublie, To::Flag},
    {28, &A::TailleFichierSon, To::Number},
    {29, &A::FluxStandard, To::Flag},
    {30, &A::FluxSpecifique, To::Text},
    {31, &A::Publication, To::Text},
    {32, &A::DatePublication, To::Text},
    {33, &A::HeurePublication, To::Text},
};

using I = db::TBtrBuf045;
// The publication flag last, as the grid's current column ends on it.
const Column kImage[] = {
    {22, &I::Titre, To::Text},
    {23, &I::Description, To::Text},
    {24, &I::Lien, To::Text},
    {25, &I::FichierLocal, To::Text},
    {26, &I::URL, To::Text},
    {27, &I::TypeDimension, To::Number},
    {28, &I::Verrouillage, To::Number},
    {29, &I::SliderV, To::Number},
    {30, &I::SliderH, To::Number},
    {32, &I::Largeur, To::Number},
    {33, &I::Hauteur, To::Number},
    {31, &I::Publier, To::Flag},
};

// The spans point at tables with static lifetime, so they stay valid after the return.
std::span<const Column> columnsOf(RowRecord kind) {
    switch (kind) {
    case RowRecord::Show:
        return kShow;
    case RowRecord::Episode:
        return kEpisode;
    case RowRecord::ShowImage:
        break;
    }
    return kImage;
}

// The cell as the column's preparation leaves it, in the row and for the field.
QString prepared(const Column& c, QString& cell, const common::DateVb& now) {
    // The cell is changed in place, so today's day reaches both the field and the row handed back
    // to the caller.
    if (c.before == Preparation::DayOrToday && common::trimBlanks(cell).isEmpty()) {
        cell = Lib_Public::D2S(now);
    }
    if (c.before == Preparation::Port) {
        // Only the returned value is reduced to a number; the cell keeps its text. A cell "2121 x"
        // stays so in the row while the field receives "2121".
        return QString::number(common::toInt32(common::leadingNumber(cell)));
    }
    return cell;
}

QString stamp(const common::DateVb& now) {
    return Lib_Public::Date2StringEx(now, u"YYYYMMDDhhmmss"_s);
}

} // namespace

// `cells` is taken by value, so preparing it leaves the caller's list alone; the prepared copy
// comes back in the result.
RowIntoRecord recordFromRow(RowRecord kind, QStringList cells, const QStringList& before,
                            db::RecordBuffer& record, const common::DateVb& now) {
    RowIntoRecord result;
    for (const Column& c : columnsOf(kind)) {
        // Each column has its own attempt, which turns a raised error into a result. Fields set
        // before the failing column stay set.
        const platform::Result<void> read = platform::attempt([&] {
            // A row shorter than the table gives an error for each missing column instead of an
            // access past the end of the list.
            if (c.column > cells.size()) {
                common::raise(common::err::InvalidPropertyValue);
            }
            QString& cell = cells[c.column - 1];
            // Preparation has to come before the comparison. A day that was blank when the page
            // was filled has become today's by then, differs from `before`, and is written;
            // compared first, it would count as unchanged and stay blank.
            const QString value = prepared(c, cell, now);
            // A column that the page left as it was filled keeps the stored field.
            if (c.column <= before.size() && before.at(c.column - 1) == cell) {
                // This leaves only the lambda and counts as a success, so the loop goes on with
                // the next column.
                return;
            }
            setField(record, *c.field, c.to, value);
        });
        if (!read) {
            result.errors.push_back(read.error());
        }
    }
    // The stamps are set even when some columns failed; the caller learns of those from `errors`.
    // A creation stamp that reads as 0 counts as none, and any other is kept, since it helps to
    // tell this episode from a later one with the same code.
    if (kind == RowRecord::Episode) {
        if (common::leadingNumber(record.text(A::DateCreation)) == 0) {
            record.setText(A::DateCreation, stamp(now));
        }
        record.setText(A::DateModification, stamp(now));
    }
    result.cells = std::move(cells);
    return result;
}

int32_t lastColumnRead(RowRecord kind) {
    // This is the last entry of the table, not the highest column: 38 for a show, 33 for an
    // episode, 31 for an image.
    return columnsOf(kind).back().column;
}

} // namespace records

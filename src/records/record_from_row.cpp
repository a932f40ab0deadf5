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
using To = VersChamp;
struct Column {
    int32_t column;
    const db::Field* field;
    To to;
    Preparation before = Preparation::None;
};

using S = db::TBtrBuf043;
const Column kShow[] = {
    {1, &S::Id, To::Texte},
    {2, &S::Libelle, To::Texte},
    {3, &S::Sujet, To::Texte},
    {4, &S::Publier, To::Coche},
    {5, &S::Description, To::Texte},
    {6, &S::Lien, To::Texte},
    {7, &S::DateAPublier, To::Texte},
    {8, &S::HeureAPublier, To::Texte},
    {9, &S::FTPServeur, To::Texte},
    {10, &S::FTPUser, To::Texte},
    {11, &S::FTPPW, To::Texte},
    {12, &S::FTPDossier, To::Texte},
    {13, &S::FTPCnx, To::Nombre},
    {14, &S::WebMaster, To::Texte},
    {15, &S::Copyright, To::Texte},
    {16, &S::Editeur, To::Texte},
    {17, &S::Categorie, To::Texte},
    {18, &S::Domaine, To::Texte},
    {19, &S::IdxLangue, To::Nombre},
    {20, &S::IdxEncodage, To::Nombre},
    {21, &S::Journaliste, To::Texte},
    {34, &S::FluxStandard, To::Coche},
    {35, &S::FluxSpecifique, To::Texte},
    {36, &S::PublierSon, To::Coche},
    {37, &S::FormatFichierSon, To::Texte},
    {38, &S::FTPNoPort, To::Texte, Preparation::Port},
};

using A = db::TBtrBuf044;
const Column kEpisode[] = {
    {1, &A::Id, To::Texte},
    {5, &A::IdEmission, To::Texte},
    {2, &A::Ordre, To::Texte},
    {6, &A::IdMorceau, To::Texte},
    {3, &A::Libelle, To::Texte},
    {4, &A::Sujet, To::Texte},
    {7, &A::Description, To::Texte},
    {8, &A::Lien, To::Texte},
    {9, &A::DateAPublier, To::Texte, Preparation::DayOrToday},
    {10, &A::HeureAPublier, To::Texte},
    {20, &A::FichierLocal, To::Texte},
    {21, &A::NomURL, To::Texte},
    {22, &A::IdxType, To::Nombre},
    {23, &A::FormatSon, To::Texte},
    {24, &A::FrequenceSon, To::Nombre},
    {25, &A::BitRate, To::Nombre},
    {11, &A::Auteur, To::Texte},
    {13, &A::URL, To::Texte},
    {14, &A::Commentaires, To::Texte},
    {12, &A::Source, To::Texte},
    {15, &A::Categorie, To::Texte},
    {16, &A::Domaine, To::Texte},
    {17, &A::LienPermanent, To::Nombre},
    {18, &A::GUID, To::Texte},
    {19, &A::Journaliste, To::Texte},
    {27, &A::Publier, To::Coche},
    {34, &A::SonPublie, To::Coche},
    {28, &A::TailleFichierSon, To::Nombre},
    {29, &A::FluxStandard, To::Coche},
    {30, &A::FluxSpecifique, To::Texte},
    {31, &A::Publication, To::Texte},
    {32, &A::DatePublication, To::Texte},
    {33, &A::HeurePublication, To::Texte},
};

using I = db::TBtrBuf045;
// The publication flag last, as the grid's current column ends on it.
const Column kImage[] = {
    {22, &I::Titre, To::Texte},         {23, &I::Description, To::Texte},
    {24, &I::Lien, To::Texte},          {25, &I::FichierLocal, To::Texte},
    {26, &I::URL, To::Texte},           {27, &I::TypeDimension, To::Nombre},
    {28, &I::Verrouillage, To::Nombre}, {29, &I::SliderV, To::Nombre},
    {30, &I::SliderH, To::Nombre},      {32, &I::Largeur, To::Nombre},
    {33, &I::Hauteur, To::Nombre},      {31, &I::Publier, To::Coche},
};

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
    if (c.before == Preparation::DayOrToday && common::trimBlanks(cell).isEmpty()) {
        cell = Lib_Public::D2S(now);
    }
    if (c.before == Preparation::Port) {
        return QString::number(common::toInt32(common::leadingNumber(cell)));
    }
    return cell;
}

QString stamp(const common::DateVb& now) {
    return Lib_Public::Date2StringEx(now, u"YYYYMMDDhhmmss"_s);
}

} // namespace

RowIntoRecord recordFromRow(RowRecord kind, QStringList cells, const QStringList& before,
                            db::RecordBuffer& record, const common::DateVb& now) {
    RowIntoRecord result;
    for (const Column& c : columnsOf(kind)) {
        const platform::Result<void> read = platform::attempt([&] {
            if (c.column > cells.size()) {
                common::raise(common::err::InvalidPropertyValue);
            }
            QString& cell = cells[c.column - 1];
            const QString value = prepared(c, cell, now);
            // A column that the page left as it was filled keeps the stored field.
            if (c.column <= before.size() && before.at(c.column - 1) == cell) {
                return;
            }
            setField(record, *c.field, c.to, value);
        });
        if (!read) {
            result.errors.push_back(read.error());
        }
    }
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
    return columnsOf(kind).back().column;
}

} // namespace records

#include <QCollator>
#include <QGuiApplication>
#include <algorithm>
#include <numeric>
#include <optional>
#include <span>

#include "common/cls_time.h"
#include "common/errors.h"
#include "common/frm_msg.h"
#include "common/lib_main_doevents.h"
#include "common/lib_public_globals.h"
#include "common/numbers.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/fp_spread.h"
#include "records/frm_detail_donnees.h"
#include "records/grid_cells.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;
namespace db = Lib_Data_BTRieve;
namespace st = platform::btrieve::status;

namespace {

const QString kSource = u"FrmDetailDonnees:TransfertFile2Grid"_s;

constexpr int16_t kFichierEmissions = 43;
constexpr int16_t kFichierArticles = 44;
constexpr int16_t kFichierImages = 45;
constexpr int16_t kFichierMorceaux = 22;

constexpr int kLongueurLibelle = 60;
constexpr int kLongueurCode = 8;
// Key 1 of the episodes: show code, order and track code.
constexpr int kLongueurCleEmissionArticle = 21;

// The least value of the main window's vertical image slider, a show's default image height.
constexpr int kSliderVerticalMin = 31;

// The hourglass over the whole application (the record window is hidden), restored on every
// way out.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Repainting suspended while rows are written, resumed on every way out.
class RedrawOff {
public:
    explicit RedrawOff(FpSpread* grid)
        : m_grid(grid) {
        m_grid->setRedraw(false);
    }
    ~RedrawOff() { m_grid->setRedraw(true); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    FpSpread* m_grid;
};

struct Selection {
    int16_t fichier = 0;
    int16_t cle = 0;
    db::KeyRange range;
};

std::optional<Selection> selectionOf(int16_t Idx, const QString& CodeId,
                                     const QString& LibToSearch) {
    if (Idx == 0) {
        return Selection{kFichierEmissions, 1, db::prefixRange(LibToSearch, kLongueurLibelle)};
    }
    if (Idx == 1 && !CodeId.trimmed().isEmpty()) {
        return Selection{kFichierArticles, 1, db::prefixRange(CodeId, kLongueurCleEmissionArticle)};
    }
    if (Idx == 1) {
        return Selection{kFichierArticles, 2, db::prefixRange(LibToSearch, kLongueurLibelle)};
    }
    return std::nullopt;
}

// Sorts the entries by title without regard to case in French order, equal titles by code.
void sortEntries(std::vector<QString>& entries) {
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const QString& entry : entries) {
        keys.push_back(collator.sortKey(entry.left(kLongueurLibelle)));
    }
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int byTitle = keys[a].compare(keys[b]);
        if (byTitle != 0) {
            return byTitle < 0;
        }
        return entries[a].mid(kLongueurLibelle) < entries[b].mid(kLongueurLibelle);
    });
    std::vector<QString> sorted;
    sorted.reserve(entries.size());
    for (const size_t i : order) {
        sorted.push_back(entries[i]);
    }
    entries = std::move(sorted);
}

// Writes the cells of the current row; each cell is one step of the procedure.
class RowWriter {
public:
    RowWriter(common::ErrorScope& scope, FpSpread* grid, int32_t row)
        : m_scope(scope)
        , m_grid(grid)
        , m_row(row) {}

    void put(int32_t column, const auto& textOf) {
        m_scope.step([&] {
            m_grid->setCellText(column, m_row, textOf());
            m_lastColumn = column;
        });
    }
    int32_t lastColumn() const { return m_lastColumn; }

private:
    common::ErrorScope& m_scope;
    FpSpread* m_grid;
    int32_t m_row;
    int32_t m_lastColumn = 1;
};

// How a field becomes its cell (see records::cellText and its neighbours).
enum class Kind { Stored, Text, Number, Flag };
struct Cell {
    int32_t column;
    db::Field field;
    Kind kind;
};

void writeCells(RowWriter& w, const db::RecordBuffer& b, std::span<const Cell> cells) {
    for (const Cell& c : cells) {
        w.put(c.column, [&] {
            switch (c.kind) {
            case Kind::Stored:
                return records::cellTextAsStored(b, c.field);
            case Kind::Number:
                return records::cellNumber(b, c.field);
            case Kind::Flag:
                return records::cellFlag(b, c.field);
            case Kind::Text:
                break;
            }
            return records::cellText(b, c.field);
        });
    }
}

using S = db::TBtrBuf043;
constexpr Cell kCellulesEmission[] = {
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
constexpr Cell kCellulesEmissionFin[] = {
    {34, S::FluxStandard, Kind::Flag},
    {35, S::FluxSpecifique, Kind::Text},
    {36, S::PublierSon, Kind::Flag},
    {37, S::FormatFichierSon, Kind::Text},
};

using I = db::TBtrBuf045;
constexpr Cell kCellulesImage[] = {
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
constexpr Cell kCellulesArticle[] = {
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
constexpr Cell kCellulesArticleFin[] = {{34, A::SonPublie, Kind::Flag}};

QString portText(const db::RecordBuffer& b) {
    const double port = common::leadingNumber(b.text(S::FTPNoPort));
    return port == 0 ? u"21"_s : QString::number(port, 'g', 15);
}

void writeImageColumns(RowWriter& w, int16_t NoZone, int32_t station, const QString& code) {
    const int16_t status = db::getEqualKey0(NoZone, station, kFichierImages, code, kSource);
    if (status == st::Success) {
        writeCells(w, db::PbTBtrBuf045, kCellulesImage);
    } else if (status == st::KeyNotFound) {
        // A show without image record: free size, proportions kept, the sliders' least values.
        const QString defaults[] = {
            QString(), QString(), QString(), QString(),
            QString(), u"2"_s,    u"1"_s,    QString::number(kSliderVerticalMin),
            u"88"_s,   u"0"_s,    u"1"_s,    QString()};
        for (int i = 0; i < 12; ++i) {
            w.put(22 + i, [&] { return defaults[i]; });
        }
    } else {
        db::reportUnlessReported(NoZone, kFichierImages, db::PbSBtrCle, kSource);
    }
}

void writeShowRow(RowWriter& w, int16_t NoZone, int32_t station, const QString& code) {
    const db::RecordBuffer& b = db::PbTBtrBuf043;
    writeCells(w, b, kCellulesEmission);
    w.put(38, [&] { return portText(b); });
    writeImageColumns(w, NoZone, station, code);
    writeCells(w, b, kCellulesEmissionFin);
}

void writeEpisodeRow(RowWriter& w, int16_t NoZone, int32_t station) {
    db::RecordBuffer& b = db::PbTBtrBuf044;
    // A publication date never written reads as blanks, in the buffer only.
    if (b.isNul(A::DatePublication)) {
        b.setText(A::DatePublication, QString());
        b.setText(A::HeurePublication, QString());
    }
    writeCells(w, b, kCellulesArticle);
    // The linked track's title, for display only; a missing track leaves the cell empty.
    const QString morceau = b.text(A::IdMorceau);
    if (!morceau.trimmed().isEmpty() &&
        db::getEqualKey0(NoZone, station, kFichierMorceaux, morceau, kSource) == st::Success) {
        w.put(26, [&] { return records::cellText(db::PbTBtrBuf022, db::TBtrBuf022::Titre); });
    }
    writeCells(w, b, kCellulesArticleFin);
}

} // namespace

void FrmDetailDonnees::ChargerDonnees(int16_t Idx, int16_t NoZone) {
    program::entryReached(u"FrmDetailDonnees:ChargerDonnees");
    common::ErrorScope scope(u"FrmDetailDonnees:ChargerDonnees"_s);
    if (Idx != 0 && Idx != 1) {
        return;
    }
    scope.step([&] {
        if (Lib_Public::PbBMsgInitAffiche) {
            FrmMsg::instance()->LabelMsgInit->setText(Idx == 0 ? u"Feedmill: Init: Emissions"_s
                                                               : u"Feedmill: Init: Articles"_s);
            Lib_Main::DoEvents();
        }
    });
    scope.step([&] { TransfertFile2Grid(Idx, NoZone, QString(), QString()); });
}

void FrmDetailDonnees::TransfertFile2Grid(int16_t Idx, int16_t NoZone, const QString& CodeId,
                                          const QString& LibToSearch) {
    common::ErrorScope scope(kSource);
    const WaitCursor hourglass;
    scope.step([] { Lib_Main::DoEvents(); });
    const int32_t station = scope.step([&] { return db::stationOf(NoZone); }, int32_t{1});
    ListeTriee.clear();
    const std::optional<Selection> selection = selectionOf(Idx, CodeId, LibToSearch);
    if (!selection) {
        return;
    }
    FpSpread* grid =
        Idx == 0 ? Frm_Main::instance()->fpSpreadEmission : Frm_Main::instance()->fpSpreadArticle;

    // Selection: the title and code of every record of the key range.
    QString lastKey;
    const db::KeyRangeScan scan{.noZone = NoZone,
                                .noFichier = selection->fichier,
                                .noCle = selection->cle,
                                .noStation = station,
                                .source = kSource,
                                .range = selection->range};
    scope.step([&] {
        db::scanKeyRange(scan, [&](int16_t status, const QString& key) {
            lastKey = key;
            if (status != st::Success) {
                db::reportUnlessReported(NoZone, selection->fichier, lastKey, kSource);
                return db::ScanStep::Stop;
            }
            const db::RecordBuffer& b =
                Idx == 0 ? static_cast<const db::RecordBuffer&>(db::PbTBtrBuf043)
                         : static_cast<const db::RecordBuffer&>(db::PbTBtrBuf044);
            const db::Field& libelle = Idx == 0 ? db::TBtrBuf043::Libelle : db::TBtrBuf044::Libelle;
            const db::Field& id = Idx == 0 ? db::TBtrBuf043::Id : db::TBtrBuf044::Id;
            ListeTriee.push_back(b.text(libelle) + b.text(id));
            return db::ScanStep::Next;
        });
    });
    scope.step([&] { sortEntries(ListeTriee); });

    // Filling: each record read again by its code, in the list's order.
    {
        const RedrawOff redrawOff(grid);
        scope.step([&] { grid->setRowCount(0); });
        for (const QString& entry : ListeTriee) {
            const QString code = entry.mid(kLongueurLibelle, kLongueurCode);
            const int16_t status =
                db::getEqualKey0(NoZone, station, selection->fichier, code, kSource);
            if (status == st::KeyNotFound) {
                continue;
            }
            if (status != st::Success) {
                db::reportUnlessReported(NoZone, selection->fichier, lastKey, kSource);
                break;
            }
            const int32_t row = grid->rowCount() + 1;
            scope.step([&] {
                grid->setRowCount(row);
                grid->insertRows(row, 1);
                grid->setRow(row);
            });
            RowWriter w(scope, grid, row);
            if (Idx == 0) {
                writeShowRow(w, NoZone, station, code);
            } else {
                writeEpisodeRow(w, NoZone, station);
            }
            scope.step([&] { grid->setColumn(w.lastColumn()); });
        }
    }
    ListeTriee.clear();
}

// The grid fill: the records of a key range, sorted by title, written into the show or episode
// grid row by row (the row's cells come from records::showRowCells and episodeRowCells).
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <optional>

#include "common/errors.h"
#include "common/frm_msg.h"
#include "common/lib_main_doevents.h"
#include "common/lib_public_globals.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/record_files.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/fp_spread.h"
#include "records/frm_detail_donnees.h"
#include "records/grid_fill.h"
#include "records/lignes_grille.h"
#include "records/record_identity.h"
#include "records/row_cells.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;
namespace db = Lib_Data_BTRieve;
namespace st = platform::btrieve::status;

namespace {

const QString kSource = u"FrmDetailDonnees:TransfertFile2Grid"_s;

using db::kImagesFile;
using db::kTitlesFile;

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

// The show in PbTBtrBuf043 with its image record, read now.
std::vector<records::CellValue> showRow(int16_t NoZone, int32_t station, const QString& code) {
    const int16_t status = db::getEqualKey0(NoZone, station, kImagesFile, code, kSource);
    records::ImageRecord image = records::ImageRecord::Found;
    if (status == st::KeyNotFound) {
        image = records::ImageRecord::Missing;
    } else if (status != st::Success) {
        image = records::ImageRecord::Unreadable;
        db::reportUnlessReported(NoZone, kImagesFile, db::PbSBtrCle, kSource);
    }
    return records::showRowCells(db::PbTBtrBuf043, db::PbTBtrBuf045, image);
}

// The episode in PbTBtrBuf044 with its linked track's title; a missing track shows none.
std::vector<records::CellValue> episodeRow(int16_t NoZone, int32_t station) {
    using A = db::TBtrBuf044;
    db::RecordBuffer& b = db::PbTBtrBuf044;
    // A publication date never written reads as blanks, in the buffer only.
    if (b.startsWithZeroByte(A::DatePublication)) {
        b.setText(A::DatePublication, QString());
        b.setText(A::HeurePublication, QString());
    }
    const QString trackId = b.text(A::IdMorceau);
    const bool linked =
        !trackId.trimmed().isEmpty() &&
        db::getEqualKey0(NoZone, station, kTitlesFile, trackId, kSource) == st::Success;
    return records::episodeRowCells(b, linked ? &db::PbTBtrBuf022 : nullptr);
}

// Appends a row for the record read and writes its cells, each one step; the current column
// ends on the last cell written.
void appendRow(common::ErrorScope& scope, FpSpread* grid,
               const std::vector<records::CellValue>& cells) {
    const int32_t row = grid->rowCount() + 1;
    scope.step([&] {
        grid->setRowCount(row);
        grid->insertRows(row, 1);
        grid->setRow(row);
    });
    int32_t lastColumn = 1;
    for (const records::CellValue& cell : cells) {
        if (scope.step([&] { grid->setCellText(cell.column, row, cell.text); })) {
            lastColumn = cell.column;
        }
    }
    scope.step([&] { grid->setColumn(lastColumn); });
}

// The shows the episode rows of a fill are under: the one show the fill was asked for, read now
// (none when it is gone), or the shows of the rows as the show grid knows them.
// A show grid row of that show is read again with it: a show made again elsewhere shows what
// the file holds now, and its page saves into it.
QHash<QString, records::RecordIdentity> showsUnder(int16_t NoZone, int32_t station,
                                                   const QString& showCode,
                                                   const QSet<QString>& showCodes) {
    QHash<QString, records::RecordIdentity> shows;
    const QString code = showCode.trimmed();
    const int32_t row =
        code.isEmpty()
            ? 0
            : records::rowOfCode(*mainwindow::mainWindow<Frm_MainPages>().fpSpreadEmission, code);
    if (row != 0) {
        using Read = FrmDetailDonnees::RowReadAgain;
        const Read read = FrmDetailDonnees::instance()->ReadRowAgain(0, NoZone, row);
        if (read == Read::Same || read == Read::Another) {
            shows.insert(code, records::rowIdentities(0).value(code));
        }
        return shows;
    }
    if (code.isEmpty()) {
        for (const QString& each : showCodes) {
            const auto known = records::rowIdentities(0).constFind(each);
            if (known != records::rowIdentities(0).constEnd()) {
                shows.insert(each, *known);
            }
        }
        return shows;
    }
    const int16_t status = db::getEqualKey0(NoZone, station, db::kShowsFile, code, kSource);
    if (status == st::Success) {
        shows.insert(code, records::identityOfCurrent(0, NoZone, station));
    } else if (status != st::KeyNotFound) {
        db::reportUnlessReported(NoZone, db::kShowsFile, db::PbSBtrCle, kSource);
    }
    return shows;
}

} // namespace

FrmDetailDonnees::RowReadAgain FrmDetailDonnees::ReadRowAgain(int16_t Idx, int16_t NoZone,
                                                              int32_t NoLig) {
    common::ErrorScope scope(kSource);
    if (Idx != 0 && Idx != 1) {
        return RowReadAgain::Unreadable;
    }
    FpSpread* grid = Idx == 0 ? mainwindow::mainWindow<Frm_MainPages>().fpSpreadEmission
                              : mainwindow::mainWindow<Frm_MainPages>().fpSpreadArticle;
    const int32_t station = scope.step([&] { return db::stationOf(NoZone); }, int32_t{1});
    const QString code = scope.step([&] { return grid->cellText(1, NoLig); }, QString()).trimmed();
    if (code.isEmpty()) {
        return RowReadAgain::Unreadable;
    }
    const int16_t file = Idx == 0 ? db::kShowsFile : db::kEpisodesFile;
    const int16_t status = db::getEqualKey0(NoZone, station, file, code, kSource);
    if (status == st::KeyNotFound) {
        return RowReadAgain::Gone;
    }
    if (status != st::Success) {
        db::reportUnlessReported(NoZone, file, db::PbSBtrCle, kSource);
        return RowReadAgain::Unreadable;
    }
    const records::RecordIdentity now = records::identityOfCurrent(Idx, NoZone, station);
    if (records::sameRecord(records::rowIdentities(Idx).value(code), now)) {
        return RowReadAgain::Same;
    }
    // Another record than the row's: the row shows it from now on, every cell of it.
    const auto cells = scope.step(
        [&] { return Idx == 0 ? showRow(NoZone, station, code) : episodeRow(NoZone, station); },
        std::vector<records::CellValue>());
    const RedrawOff redrawOff(grid);
    const int32_t columns = scope.step([&] { return grid->columnCount(); }, int32_t{0});
    for (int32_t column = 2; column <= columns; ++column) {
        scope.step([&] { grid->setCellText(column, NoLig, QString()); });
    }
    for (const records::CellValue& cell : cells) {
        scope.step([&] { grid->setCellText(cell.column, NoLig, cell.text); });
    }
    records::rowIdentities(Idx).insert(code, now);
    return RowReadAgain::Another;
}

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

// Longer than an adapter should be: the selection scan and the row loop each keep their own
// reaction to a failed read, which the grid and the sorted list share.
void FrmDetailDonnees::TransfertFile2Grid(int16_t Idx, int16_t NoZone, const QString& CodeId,
                                          const QString& LibToSearch) {
    common::ErrorScope scope(kSource);
    const WaitCursor hourglass;
    scope.step([] { Lib_Main::DoEvents(); });
    const int32_t station = scope.step([&] { return db::stationOf(NoZone); }, int32_t{1});
    ListeTriee.clear();
    const auto selection = records::fillSelection(Idx, CodeId, LibToSearch);
    if (!selection) {
        return;
    }
    FpSpread* grid = Idx == 0 ? mainwindow::mainWindow<Frm_MainPages>().fpSpreadEmission
                              : mainwindow::mainWindow<Frm_MainPages>().fpSpreadArticle;

    // Selection: the title and code of every record of the key range, and the record itself,
    // read once for both.
    db::RecordBuffer& buffer = Idx == 0 ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043)
                                        : static_cast<db::RecordBuffer&>(db::PbTBtrBuf044);
    const db::Field& title = Idx == 0 ? db::TBtrBuf043::Libelle : db::TBtrBuf044::Libelle;
    const db::Field& id = Idx == 0 ? db::TBtrBuf043::Id : db::TBtrBuf044::Id;
    QHash<QString, records::HeldRecord> held;
    // Which record each row is filled from, for the saves of its page.
    QHash<QString, records::RecordIdentity> identities;
    QSet<QString> showCodes;
    const db::KeyRangeScan scan{.noZone = NoZone,
                                .fileNo = selection->file,
                                .keyNo = selection->key,
                                .noStation = station,
                                .source = kSource,
                                .range = selection->range};
    scope.step([&] {
        db::readKeyRange(scan, [&](int16_t status, const QString& key) {
            if (status != st::Success) {
                db::reportUnlessReported(NoZone, selection->file, key, kSource);
                return db::ScanStep::Stop;
            }
            const QString code = buffer.text(id);
            ListeTriee.push_back(records::fillEntry(buffer.text(title), code));
            held.insert(code, records::HeldRecord(buffer.image()));
            identities.insert(code.trimmed(), records::identityOfCurrent(Idx, NoZone, station));
            if (Idx == 1) {
                showCodes.insert(buffer.text(db::TBtrBuf044::IdEmission).trimmed());
            }
            return db::ScanStep::Next;
        });
    });
    scope.step([&] { records::sortEntries(ListeTriee); });
    records::rowIdentities(Idx) = std::move(identities);
    if (Idx == 1) {
        records::showsOfEpisodes() = showsUnder(NoZone, station, CodeId, showCodes);
    }

    // Filling: each record as the selection read it, in the list's order.
    {
        const RedrawOff redrawOff(grid);
        scope.step([&] { grid->setRowCount(0); });
        for (const QString& entry : ListeTriee) {
            const QString code = records::codeOfEntry(entry);
            const auto record = held.constFind(code);
            if (record == held.constEnd()) {
                continue;
            }
            record->restoreInto(buffer.image());
            const auto cells = scope.step(
                [&] {
                    return Idx == 0 ? showRow(NoZone, station, code) : episodeRow(NoZone, station);
                },
                std::vector<records::CellValue>());
            appendRow(scope, grid, cells);
        }
    }
    ListeTriee.clear();
}

// The show image record (file 45): written from columns 22 to 33 of the show's row at each save
// of the show, deleted with the show.
#include "common/date_vb.h"
#include "common/errors.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/record_files.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/fp_spread.h"
#include "records/carte_detail.h"
#include "records/frm_detail_donnees.h"
#include "records/lignes_grille.h"
#include "records/record_from_row.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

using db::kCodeLength;
using db::kImagesFile;

} // namespace

// Longer than an adapter should be: the read, the merge over a record saved elsewhere and the
// write share the key found and the cells as the page showed them.
void FrmDetailDonnees::SaveRecordImage(int16_t NoZone, int16_t NoStation, const QString& CodeId,
                                       int32_t NoLig) {
    const QString source = u"FrmDetailDonnees:SaveRecordImage"_s;
    common::ErrorScope scope(source);
    db::PbSBtrCle = CodeId;
    scope.step([&] {
        db::BTRieve(NoZone, op::GetEqual, db::PbSBtrCle, 0, kImagesFile, NoStation, source);
    });
    const int16_t lookup = db::PbIBtrStatus;
    QString foundKey;
    if (lookup == st::Success) {
        foundKey = db::PbSBtrCle;
    } else if (lookup == st::KeyNotFound) {
        // A new image record starts from an empty image, not from the last record read.
        db::PbTBtrBuf045.clear();
    } else {
        db::reportUnlessReported(NoZone, kImagesFile, db::PbSBtrCle, source);
    }

    platform::controls::FpSpread& grid = *mainwindow::mainWindow<Frm_MainPages>().fpSpreadEmission;
    db::RecordBuffer& b = db::PbTBtrBuf045;
    // Over a stored record only the cells changed since the show's row was shown go, as for the
    // show itself: what another station saved meanwhile stays.
    const QStringList& shown = records::shownCells(0);
    const QStringList before = lookup == st::Success && !shown.isEmpty() && shown.first() == CodeId
                                   ? shown
                                   : QStringList();
    const auto fillBuffer = [&] {
        scope.step([&] { grid.setRow(NoLig); });
        scope.step([&] { b.setText(db::TBtrBuf045::IdEmission, CodeId); });
        const QStringList cells =
            scope.step([&] { return records::cellsOfRow(grid, NoLig); }, QStringList());
        const records::RowIntoRecord result = records::recordFromRow(
            records::RowRecord::ShowImage, cells, before, b, common::DateVb::now());
        for (const common::Error& e : result.errors) {
            scope.report(e);
        }
        scope.step([&] { grid.setColumn(records::lastColumnRead(records::RowRecord::ShowImage)); });
    };
    fillBuffer();
    if (lookup != st::Success && lookup != st::KeyNotFound) {
        return;
    }
    const bool exists = lookup == st::Success;
    db::ReapplyChanges reapply;
    if (!before.isEmpty()) {
        reapply = fillBuffer;
    }
    db::PbSBtrCle = exists ? foundKey : QString(kCodeLength, u' ');
    scope.step([&] {
        db::BTRieve(NoZone, exists ? op::Update : op::Insert, db::PbSBtrCle, 0, kImagesFile,
                    NoStation, source, reapply);
    });
    if (db::PbIBtrStatus != st::Success) {
        db::reportUnlessReported(NoZone, kImagesFile, foundKey, source);
    }
}

void FrmDetailDonnees::RecordImageDelete(int16_t NoZone, int16_t NoStation, const QString& CodeId) {
    const QString source = u"FrmDetailDonnees:RecordImageDelete"_s;
    common::ErrorScope scope(source);
    db::PbSBtrCle = CodeId;
    scope.step([&] {
        db::BTRieve(NoZone, op::GetEqual, db::PbSBtrCle, 0, kImagesFile, NoStation, source);
    });
    if (db::PbIBtrStatus == st::KeyNotFound) {
        return;
    }
    if (db::PbIBtrStatus != st::Success) {
        db::reportUnlessReported(NoZone, kImagesFile, db::PbSBtrCle, source);
        return;
    }
    const QString foundKey = db::PbSBtrCle;
    scope.step(
        [&] { db::BTRieve(NoZone, op::Delete, db::PbSBtrCle, 0, kImagesFile, NoStation, source); });
    if (db::PbIBtrStatus != st::Success) {
        db::reportUnlessReported(NoZone, kImagesFile, foundKey, source);
    }
}

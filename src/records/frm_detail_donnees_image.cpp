// The show image record (file 45): written from columns 22 to 33 of the show's row at each save
// of the show, deleted with the show.
#include "common/date_vb.h"
#include "common/errors.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/frm_main.h"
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

constexpr int16_t kFichierImages = 45;
constexpr int kLongueurCode = 8;

} // namespace

// Longer than an adapter should be: the read, the merge over a record saved elsewhere and the
// write share the key found and the cells as the page showed them.
void FrmDetailDonnees::SaveRecordImage(int16_t NoZone, int16_t NoStation, const QString& CodeId,
                                       int32_t NoLig) {
    const QString source = u"FrmDetailDonnees:SaveRecordImage"_s;
    common::ErrorScope scope(source);
    db::PbSBtrCle = CodeId;
    scope.step([&] {
        db::BTRieve(NoZone, op::GetEqual, db::PbSBtrCle, 0, kFichierImages, NoStation, source);
    });
    const int16_t recherche = db::PbIBtrStatus;
    QString cleTrouvee;
    if (recherche == st::Success) {
        cleTrouvee = db::PbSBtrCle;
    } else if (recherche == st::KeyNotFound) {
        // A new image record starts from an empty image, not from the last record read.
        db::PbTBtrBuf045.clear();
    } else {
        db::reportUnlessReported(NoZone, kFichierImages, db::PbSBtrCle, source);
    }

    platform::controls::FpSpread& grille = *Frm_Main::instance()->fpSpreadEmission;
    db::RecordBuffer& b = db::PbTBtrBuf045;
    // Over a stored record only the cells changed since the show's row was shown go, as for the
    // show itself: what another station saved meanwhile stays.
    const QStringList& affichees = records::cellulesAffichees(0);
    const QStringList avant =
        recherche == st::Success && !affichees.isEmpty() && affichees.first() == CodeId
            ? affichees
            : QStringList();
    const auto remplir = [&] {
        scope.step([&] { grille.setRow(NoLig); });
        scope.step([&] { b.setText(db::TBtrBuf045::IdEmission, CodeId); });
        const QStringList cellules =
            scope.step([&] { return records::cellulesDeLaLigne(grille, NoLig); }, QStringList());
        const records::RowIntoRecord resultat = records::recordFromRow(
            records::RowRecord::ShowImage, cellules, avant, b, common::DateVb::now());
        for (const common::Error& e : resultat.errors) {
            scope.report(e);
        }
        scope.step(
            [&] { grille.setColumn(records::lastColumnRead(records::RowRecord::ShowImage)); });
    };
    remplir();
    if (recherche != st::Success && recherche != st::KeyNotFound) {
        return;
    }
    const bool existe = recherche == st::Success;
    db::ReapplyChanges reappliquer;
    if (!avant.isEmpty()) {
        reappliquer = remplir;
    }
    db::PbSBtrCle = existe ? cleTrouvee : QString(kLongueurCode, u' ');
    scope.step([&] {
        db::BTRieve(NoZone, existe ? op::Update : op::Insert, db::PbSBtrCle, 0, kFichierImages,
                    NoStation, source, reappliquer);
    });
    if (db::PbIBtrStatus != st::Success) {
        db::reportUnlessReported(NoZone, kFichierImages, cleTrouvee, source);
    }
}

void FrmDetailDonnees::RecordImageDelete(int16_t NoZone, int16_t NoStation, const QString& CodeId) {
    const QString source = u"FrmDetailDonnees:RecordImageDelete"_s;
    common::ErrorScope scope(source);
    db::PbSBtrCle = CodeId;
    scope.step([&] {
        db::BTRieve(NoZone, op::GetEqual, db::PbSBtrCle, 0, kFichierImages, NoStation, source);
    });
    if (db::PbIBtrStatus == st::KeyNotFound) {
        return;
    }
    if (db::PbIBtrStatus != st::Success) {
        db::reportUnlessReported(NoZone, kFichierImages, db::PbSBtrCle, source);
        return;
    }
    const QString cleTrouvee = db::PbSBtrCle;
    scope.step([&] {
        db::BTRieve(NoZone, op::Delete, db::PbSBtrCle, 0, kFichierImages, NoStation, source);
    });
    if (db::PbIBtrStatus != st::Success) {
        db::reportUnlessReported(NoZone, kFichierImages, cleTrouvee, source);
    }
}

#include "records/lib_detail_donnees.h"

#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "common/vb_text.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "records/grid_cells.h"
#include "sound/lib_public_son.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;

namespace Lib_DetailDonnees {

namespace {

constexpr int16_t kFichierArtistes = 20;
// Key 2: the first 20 characters of the name, without regard to case.
constexpr int16_t kCleLibelle = 2;
constexpr int kLongueurCle = 20;
constexpr int16_t kModeArtiste = 4;
// The error of a control array element that the window does not have.
constexpr int32_t kElementAbsent = 340;

} // namespace

void InitGeneralArtistes(int16_t NoZone) {
    program::entryReached(u"Lib_DetailDonnees:InitGeneralArtistes");
    common::ErrorScope scope(u"Lib_DetailDonnees:InitGeneralArtistes"_s, NoZone);
    scope.step([&] {
        // The main window holds the pair of base 0 only.
        if (NoZone != 0) {
            common::raise(kElementAbsent,
                          u"Control array element '%1' doesn't exist"_s.arg(2 * NoZone));
        }
        QStringList& noms = Frm_Main::instance()->ListeArtisteCodeEtLibelle[0];
        QStringList& codes = Frm_Main::instance()->ListeArtisteCodeEtLibelle[1];
        noms.clear();
        codes.clear();
        // Every name beginning above "z" (accented capitals included) lies past the end key.
        const db::KeyRangeScan scan{
            .noZone = NoZone,
            .fileNo = kFichierArtistes,
            .keyNo = kCleLibelle,
            .noStation = Lib_Public::PbLNoStation[0],
            .source = u"Lib_DetailDonnees:InitGeneralArtistes"_s,
            .range = {.start = QString(kLongueurCle, QChar(0)),
                      .end = u"z"_s + QString(kLongueurCle - 1, QChar(0xFF))}};
        // A failed read is listed like a good one, with the buffer the last good read left.
        db::scanKeyRange(scan, [&](int16_t, const QString&) {
            db::TBtrBuf020& artiste = db::PbTBtrBuf020;
            const QString code = artiste.text(db::TBtrBuf020::Code);
            if (common::trimBlanks(records::textWithoutEndBlanks(artiste, db::TBtrBuf020::Libelle))
                    .isEmpty()) {
                artiste.setText(db::TBtrBuf020::Libelle, u"Libellé artiste vide: "_s + code);
            }
            noms << Lib_Public::ModeAffichageTitreArtiste(
                kModeArtiste, common::trimBlanks(
                                  records::textWithoutEndBlanks(artiste, db::TBtrBuf020::Libelle)));
            codes << code;
            return db::ScanStep::Next;
        });
    });
}

} // namespace Lib_DetailDonnees

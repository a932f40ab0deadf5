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

constexpr int16_t kArtistsFile = 20;
// Key 2: the first 20 characters of the name, without regard to case.
constexpr int16_t kNameKey = 2;
constexpr int kNameKeyLength = 20;
constexpr int16_t kArtistDisplayMode = 4;
// The error of a control array element that the window does not have.
constexpr int32_t kMissingElement = 340;

} // namespace

void InitGeneralArtistes(int16_t NoZone) {
    program::entryReached(u"Lib_DetailDonnees:InitGeneralArtistes");
    common::ErrorScope scope(u"Lib_DetailDonnees:InitGeneralArtistes"_s, NoZone);
    scope.step([&] {
        // The main window holds the pair of base 0 only.
        if (NoZone != 0) {
            common::raise(kMissingElement,
                          u"Control array element '%1' doesn't exist"_s.arg(2 * NoZone));
        }
        QStringList& names = Frm_Main::instance()->ListeArtisteCodeEtLibelle[0];
        QStringList& codes = Frm_Main::instance()->ListeArtisteCodeEtLibelle[1];
        names.clear();
        codes.clear();
        // Every name beginning above "z" (accented capitals included) lies past the end key.
        const db::KeyRangeScan scan{
            .noZone = NoZone,
            .fileNo = kArtistsFile,
            .keyNo = kNameKey,
            .noStation = Lib_Public::PbLNoStation[0],
            .source = u"Lib_DetailDonnees:InitGeneralArtistes"_s,
            .range = {.start = QString(kNameKeyLength, QChar(0)),
                      .end = u"z"_s + QString(kNameKeyLength - 1, QChar(0xFF))}};
        // A failed read is listed like a good one, with the buffer the last good read left.
        db::scanKeyRange(scan, [&](int16_t, const QString&) {
            db::TBtrBuf020& artist = db::PbTBtrBuf020;
            const QString code = artist.text(db::TBtrBuf020::Code);
            if (common::trimBlanks(records::textWithoutEndBlanks(artist, db::TBtrBuf020::Libelle))
                    .isEmpty()) {
                artist.setText(db::TBtrBuf020::Libelle, u"Libellé artiste vide: "_s + code);
            }
            names << Lib_Public::ModeAffichageTitreArtiste(
                kArtistDisplayMode,
                common::trimBlanks(records::textWithoutEndBlanks(artist, db::TBtrBuf020::Libelle)));
            codes << code;
            return db::ScanStep::Next;
        });
    });
}

} // namespace Lib_DetailDonnees

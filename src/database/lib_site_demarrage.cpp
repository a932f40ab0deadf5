#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "database/lib_site.h"

using namespace Qt::StringLiterals;

namespace Lib_Site {

void InitGeneralDonnees(int16_t noZone) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralDonnees"_s, -1);
    if (noZone < 0 || noZone >= Lib_Public::kNbZones) {
        scope.report(common::err::SubscriptOutOfRange);
        return;
    }
    const auto z = static_cast<std::size_t>(noZone);
    Lib_Public::PbLNoStation[z] = 1;
    const auto station = static_cast<std::size_t>(Lib_Public::PbLNoStation[z]);
    for (const int16_t fichier : kFichiersDemandes) {
        Lib_Data_BTRieve::PbIBtrFichierDemande[z][static_cast<std::size_t>(fichier)][station] = -1;
    }
    QString dossier;
    int16_t toutesStations = -1;
    // A failed opening has been reported; the start goes on.
    (void)Lib_Data_BTRieve::BTr_Ouverture(noZone, 0, dossier, toutesStations);
}

void InitGeneralTableurs(const std::function<void(int16_t, int16_t&, int16_t&)>& initGeneralTableur,
                         const std::function<void(int16_t, int16_t)>& chargerDonnees,
                         int16_t noZoneCourante) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralTableurs"_s, -1);
    for (const int16_t grille : {int16_t{0}, int16_t{1}}) {
        scope.step([&] {
            int16_t theme = -1;
            int16_t largeur = -1;
            if (initGeneralTableur) {
                initGeneralTableur(grille, theme, largeur);
            }
        });
    }
    scope.step([&] {
        if (chargerDonnees) {
            chargerDonnees(0, noZoneCourante);
        }
    });
}

} // namespace Lib_Site

/*
 * Starts the database of one zone: it sets station 1, marks each required file as wanted for that
 * station, then has BTr_Ouverture open them. The marks must be set before that call. An
 * out-of-range zone is reported and changes nothing.
 */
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
    // InitGeneralSettings builds its section names from this same number.
    Lib_Public::PbLNoStation[z] = 1;
    const auto station = static_cast<std::size_t>(Lib_Public::PbLNoStation[z]);
    for (const int16_t file : kRequiredFiles) {
        Lib_Data_BTRieve::PbIBtrFichierDemande[z][static_cast<std::size_t>(file)][station] = -1;
    }
    QString dossier;
    int16_t allStations = -1;
    // A failed opening has been reported; the start goes on.
    static_cast<void>(Lib_Data_BTRieve::BTr_Ouverture(noZone, 0, dossier, allStations));
}

} // namespace Lib_Site

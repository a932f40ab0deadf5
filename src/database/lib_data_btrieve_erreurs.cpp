#include "database/lib_data_btrieve_erreurs.h"

#include "common/lib_public_log.h"
#include "database/lib_data_btrieve.h"

namespace Lib_Data_BTRieve {

// TODO(calllayer): the status report with its box.
void ErreurBTrieve(int16_t noZone, int16_t noFichier, const QString& cle, const QString& titre,
                   bool& sansHistorique, bool& information) {
    Q_UNUSED(sansHistorique);
    Q_UNUSED(information);
    if (PbIBtrStatus == 0) {
        return;
    }
    Lib_Public::TraceLog(noZone, -1, -1,
                         QStringLiteral("ErreurBTrieve: %1 File:%2 [%3] %4")
                             .arg(PbIBtrStatus)
                             .arg(noFichier)
                             .arg(cle, titre),
                         true);
}

} // namespace Lib_Data_BTRieve

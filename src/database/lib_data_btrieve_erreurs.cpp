#include "database/lib_data_btrieve_erreurs.h"

#include "common/lib_public_log.h"
#include "database/lib_data_btrieve.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

// TODO(calllayer): the status report with its status texts.
void ErreurBTrieve(int16_t noZone, int16_t noFichier, const QString& cle, const QString& titre,
                   bool& sansHistorique, bool& information) {
    Q_UNUSED(information);
    if (PbIBtrStatus == 0) {
        return;
    }
    QString message = u"Fichier :%1\nErr: %2 [%3]\n"_s.arg(noFichier).arg(PbIBtrStatus).arg(cle);
    if (!sansHistorique && noZone >= 0 && noZone < kNbZones) {
        auto& historique = PbSBtrHistorique[static_cast<std::size_t>(noZone)];
        if (!historique[0].startsWith(u"S:"_s)) {
            historique[0] = u"S:%1 "_s.arg(PbIBtrStatus) + historique[0];
        }
        for (std::size_t i = 0; i < historique.size(); ++i) {
            if (!historique[i].trimmed().isEmpty()) {
                message += u" %1>%2\n"_s.arg(i).arg(historique[i]);
            }
        }
    }
    namespace mb = platform::win::mb;
    if (platform::win::MsgBox(message, mb::vbCritical + mb::vbAbortRetryIgnore, titre) ==
        mb::vbAbort) {
        Lib_Public::endProgramNow();
    }
}

} // namespace Lib_Data_BTRieve

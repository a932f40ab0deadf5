#include "common/lib_public_erreurs.h"

#include "common/lib_public_log.h"

namespace Lib_Public {

int32_t PbLErreurNumero = 0;
QString PbSErreurSource;
QString PbSErreurDescription;
int32_t PbLErreurLigne = 0;

// TODO(log): the framed entry, re-entry and closing guards and the suite's messages.
void GestionDesErreurs(int16_t noZone, const QString& procedure) {
    TraceLog(noZone, -1, -1,
             QStringLiteral("Err:%1 (%2)  Source:%3:%4")
                 .arg(PbLErreurNumero)
                 .arg(PbSErreurDescription, procedure)
                 .arg(PbLErreurLigne),
             true, true);
}

} // namespace Lib_Public

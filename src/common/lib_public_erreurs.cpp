#include "common/lib_public_erreurs.h"

#include "common/lib_public_log.h"
#include "platform/win/msgbox.h"

namespace Lib_Public {

int32_t PbLErreurNumero = 0;
QString PbSErreurSource;
QString PbSErreurDescription;
int32_t PbLErreurLigne = 0;

// TODO(log): the framed entry, re-entry and closing guards and the suite's messages.
void GestionDesErreurs(int16_t noZone, const QString& procedure)
{
    TraceLog(noZone, -1, -1,
             QStringLiteral("Err:%1 (%2)  Source:%3:%4")
                 .arg(PbLErreurNumero)
                 .arg(PbSErreurDescription, procedure)
                 .arg(PbLErreurLigne),
             true, true);
}

// TODO(log): the suite's message table; only the folder message is known here.
void GestErr(int32_t code, const QString& parametre, const QString& titre, bool silencieux,
             const QString& appelant)
{
    if (silencieux) {
        return;
    }
    const QString message = code == 1010 ? QStringLiteral("Dossier '") + parametre.trimmed() +
                                               QStringLiteral("' non trouvé")
                                         : QStringLiteral("Err:%1 inconnue").arg(code);
    platform::win::MsgBox(message + QStringLiteral("\n(Sub: ") + appelant + u')',
                          platform::win::mb::vbExclamation, titre);
}

} // namespace Lib_Public

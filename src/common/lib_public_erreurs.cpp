#include "common/lib_public_erreurs.h"

#include "common/lib_public_libelle.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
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



// TODO(log): the whole message table and its icons.
void GestErr(int32_t code, const QString& parametre, const QString& titre, bool silencieux,
             const QString& appelant)
{
    QString p = parametre;
    p = ClearChaine(p).trimmed();
    QString message;
    switch (code) {
    case 9:
        message = QStringLiteral("N° station hors limite:") + p;
        break;
    case 1010:
        message = QStringLiteral("Dossier '") + p + QStringLiteral("' non trouvé");
        break;
    case 2003:
        message = QStringLiteral("Fichier ") + p + QStringLiteral(" non ouvert");
        break;
    default:
        message = QStringLiteral("Err:%1 inconnue").arg(code);
        break;
    }
    QString title = titre;
    if (titre.indexOf(u"Source:", 0, Qt::CaseInsensitive) == 1) {
        message += QStringLiteral("\r\n") + titre;
        title = Libelle(QStringLiteral("Droits"), 3);
    } else if (titre.trimmed().isEmpty()) {
        title = Libelle(QStringLiteral("Droits"), 3);
    }
    if (!appelant.trimmed().isEmpty()) {
        message += QStringLiteral("\n(Sub: ") + appelant + u')';
    }
    if (silencieux) {
        return;
    }
    const int32_t icon =
        code == 9 ? platform::win::mb::vbCritical : platform::win::mb::vbExclamation;
    platform::win::MsgBox(message.trimmed(), platform::win::mb::vbOKOnly + icon, title);
}

} // namespace Lib_Public

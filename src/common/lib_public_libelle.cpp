#include "common/lib_public_libelle.h"

namespace Lib_Public {

// TODO(log): the whole French label table.
QString Libelle(const QString& section, int32_t numero, int16_t option) {
    Q_UNUSED(option);
    if (section == u"Droits" && numero == 3) {
        return QStringLiteral("Erreur");
    }
    if (section == u"Internet" && numero == 8) {
        return QStringLiteral("Fichier");
    }
    if (section == u"Divers00" && numero == 36) {
        return QStringLiteral("Sélectionnez un dossier: ");
    }
    if (section == u"Divers00" && numero == 34) {
        return QStringLiteral("Faîtes une restauration de ce fichier");
    }
    return QStringLiteral("???:%1:%2:???").arg(section).arg(numero);
}

} // namespace Lib_Public

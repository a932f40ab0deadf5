#include "common/lib_public_libelle.h"

namespace Lib_Public {

// TODO(log): the whole label table; only the folder-choice prompt is known here.
QString Libelle(const QString& section, int32_t numero, int16_t option) {
    Q_UNUSED(option);
    if (section.compare(QStringLiteral("Divers00"), Qt::CaseInsensitive) == 0 && numero == 36) {
        return QStringLiteral("Sélectionnez un dossier: ");
    }
    return QStringLiteral("???:%1:%2:???").arg(section).arg(numero);
}

} // namespace Lib_Public

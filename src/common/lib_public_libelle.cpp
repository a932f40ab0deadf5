#include "common/lib_public_libelle.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

// TODO(log): the whole French label table.
QString Libelle(const QString& section, int32_t numero, int16_t option)
{
    Q_UNUSED(option);
    if (section == u"Setup"_s && numero == 30) {
        return u"Fichier non trouvé:"_s;
    }
    if (section == u"Setup"_s && numero == 31) {
        return u"Clé non trouvée:"_s;
    }
    if (section == u"Internet"_s && numero == 8) {
        return u"Fichier"_s;
    }
    return u"???:"_s + section + u":"_s + QString::number(numero) + u":???"_s;
}

} // namespace Lib_Public

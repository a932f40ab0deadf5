#include "common/lib_public_libelle.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

// TODO(log): the whole French label table.
QString Libelle(const QString& section, int32_t numero, int16_t option) {
    Q_UNUSED(option);
    if (section.compare(u"Internet"_s, Qt::CaseInsensitive) == 0 && numero == 8) {
        return u"Fichier"_s;
    }
    return u"?? %1 %2 ??"_s.arg(section).arg(numero);
}

} // namespace Lib_Public

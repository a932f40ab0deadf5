#include "common/lib_public_chemins.h"

namespace Lib_Public {

// TODO(ini): the paths issue's full version.
QString CheckRep(const QString& chemin)
{
    if (chemin.isEmpty() || chemin.endsWith(u'\\')) {
        return chemin;
    }
    return chemin + u'\\';
}

} // namespace Lib_Public

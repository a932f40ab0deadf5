#include "common/lib_public_chemins.h"

namespace Lib_Public {

TRepFicExt PbTRepFicExt;

// TODO(ini): minimal bodies until the path texts land.
QString CheckRep(const QString& chemin) {
    if (chemin.isEmpty() || chemin.endsWith(u'\\')) {
        return chemin;
    }
    return chemin + u'\\';
}

void EclateRepFicExt(const QString& chemin) {
    const qsizetype slash = chemin.lastIndexOf(u'\\');
    PbTRepFicExt.Rep = chemin.left(slash + 1);
    const QString name = chemin.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    PbTRepFicExt.Fic = dot < 0 ? name : name.left(dot);
    PbTRepFicExt.Ext = dot < 0 ? QString() : name.mid(dot);
}

} // namespace Lib_Public

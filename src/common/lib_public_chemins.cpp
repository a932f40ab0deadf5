#include "common/lib_public_chemins.h"

namespace Lib_Public {

TRepFicExt PbTRepFicExt;

// TODO(ini): minimal body until the path texts land.
QString CheckRep(const QString& chemin) {
    if (chemin.isEmpty() || chemin.endsWith(u'\\')) {
        return chemin;
    }
    return chemin + u'\\';
}

// TODO(ini): minimal body until the path texts land.
void EclateRepFicExt(const QString& chemin) {
    const QString p = chemin.trimmed();
    PbTRepFicExt = {.Rep = p, .Fic = {}, .Ext = {}};
    const qsizetype slash = p.lastIndexOf(u'\\');
    const QString name = p.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    PbTRepFicExt.Rep = p.left(slash + 1);
    PbTRepFicExt.Fic = dot < 0 ? name : name.left(dot);
    PbTRepFicExt.Ext = dot < 0 ? QString() : name.mid(dot);
}

} // namespace Lib_Public

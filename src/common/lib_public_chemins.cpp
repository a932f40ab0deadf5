#include "common/lib_public_chemins.h"

namespace Lib_Public {

TRepFicExt PbTRepFicExt;

// TODO(ini): the paths issue's full version with its error scope.
void EclateRepFicExt(const QString& chemin) {
    const QString p = chemin.trimmed();
    PbTRepFicExt = {.Rep = p, .Fic = {}, .Ext = {}};
    if (p.isEmpty()) {
        return;
    }
    qsizetype extPos = -1;
    for (qsizetype i = p.size() - 1; i >= 0; --i) {
        if (p[i] == u'.' && PbTRepFicExt.Ext.isEmpty()) {
            extPos = i;
            PbTRepFicExt.Ext = p.mid(i);
        } else if (i == 0 || p[i] == u'\\') {
            const qsizetype len = p[i] == u'\\' ? i + 1 : i;
            PbTRepFicExt.Rep = p.left(len);
            PbTRepFicExt.Fic = extPos >= 0 ? p.mid(len, extPos - len) : p.mid(len);
            return;
        }
    }
}

} // namespace Lib_Public

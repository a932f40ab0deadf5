#include "sound/lib_public_son.h"

#include "mainwindow/entry_probe.h"

namespace Lib_Public {

void CloseSoundRessource() {
    program::entryReached(u"Lib_Public:CloseSoundRessource");
}

QString ModeAffichageTitreArtiste(int16_t Mode, const QString& Texte) {
    Q_UNUSED(Mode);
    return Texte;
}

} // namespace Lib_Public

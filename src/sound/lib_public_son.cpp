#include "sound/lib_public_son.h"

#include "mainwindow/entry_probe.h"

namespace Lib_Public {

void CloseSoundRessource() {
    program::entryReached(u"Lib_Public:CloseSoundRessource");
}

} // namespace Lib_Public

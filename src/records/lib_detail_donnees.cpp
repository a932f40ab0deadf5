#include "records/lib_detail_donnees.h"

#include "mainwindow/entry_probe.h"

namespace Lib_DetailDonnees {

void InitGeneralArtistes(int16_t NoZone) {
    program::entryReached(u"Lib_DetailDonnees:InitGeneralArtistes");
    static_cast<void>(NoZone);
}

} // namespace Lib_DetailDonnees

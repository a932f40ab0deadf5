#include "records/lib_detail_donnees.h"

#include "mainwindow/entry_probe.h"

namespace Lib_DetailDonnees {

void InitGeneralArtistes(int16_t NoZone) {
    program::entryReached(u"Lib_DetailDonnees:InitGeneralArtistes");
    Q_UNUSED(NoZone);
}

} // namespace Lib_DetailDonnees

#include "records/lib_detail_donnees.h"

#include <QtGlobal>

namespace Lib_DetailDonnees {

void InitGeneralArtistes(int16_t NoZone) {
    Q_UNUSED(NoZone);
}

} // namespace Lib_DetailDonnees

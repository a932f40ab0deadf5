#include "records/lib_detail_donnees.h"

namespace Lib_DetailDonnees {

void InitGeneralArtistes(int16_t NoZone) {
    static_cast<void>(NoZone);
}

} // namespace Lib_DetailDonnees

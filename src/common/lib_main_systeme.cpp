#include "common/lib_main_systeme.h"

namespace Lib_Main {

bool PbBToucheCtrl = false;
bool PbBToucheAlt = false;
bool PbBToucheShift = false;

// TODO(config): the system facts' issue owns this module.
void TouchesEnfoncees(int16_t masque) {
    PbBToucheCtrl = (masque & 2) != 0;
    PbBToucheAlt = (masque & 4) != 0;
    PbBToucheShift = (masque & 1) != 0;
}

} // namespace Lib_Main

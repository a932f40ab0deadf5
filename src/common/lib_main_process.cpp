#include "common/lib_main_process.h"

using namespace Qt::StringLiterals;

namespace Lib_Main {

bool PbBToucheShift = false;
bool PbBToucheCtrl = false;
bool PbBToucheAlt = false;

void TouchesEnfoncees(int16_t masque) {
    PbBToucheCtrl = (masque & 2) != 0;
    PbBToucheAlt = (masque & 4) != 0;
    PbBToucheShift = (masque & 1) != 0;
}

} // namespace Lib_Main

#pragma once

#include <cstdint>

namespace Lib_Main {

// Which of Ctrl, Alt and Shift were held in the last key event.
extern bool PbBToucheCtrl;
extern bool PbBToucheAlt;
extern bool PbBToucheShift;

// Records the held keys from a key event's shift mask (1 Shift, 2 Ctrl, 4 Alt).
void TouchesEnfoncees(int16_t masque);

} // namespace Lib_Main

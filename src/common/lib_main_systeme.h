#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Main {

// A one-line description of the operating system.
QString GetOSDisplayString();
// The computer's name.
QString ComputerName();
// Records which of Shift, Ctrl and Alt were held in a key event.
void TouchesEnfoncees(int16_t shift);

} // namespace Lib_Main

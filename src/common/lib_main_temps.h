#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Main {

// Milliseconds since the computer started, growing across the 32-bit wrap of the tick counter.
int64_t GetTickCount64();
// The local time of day to the millisecond: "HH:MM:SS:mmm".
QString TimingMilliSec();

} // namespace Lib_Main

#pragma once

#include <QString>
#include <cstdint>

namespace common {

// Extends a 32-bit millisecond counter that wraps every 2^32 ms into a 64-bit count that keeps
// growing. A wrap is seen only when the counter is read at least once per period; the first
// reading is taken as it is.
class TickCounter64 {
public:
    int64_t read(uint32_t counter);

private:
    int64_t m_wrapOffset = 0;
    uint32_t m_lastReading = 0;
};

} // namespace common

namespace Lib_Main {

// Milliseconds since the computer started, as a 64-bit count that grows across the wrap of the
// 32-bit tick counter. Subtract two results to measure an elapsed time.
int64_t GetTickCount64();

// The local time of day "HH:MM:SS:mmm" (twelve characters on a French system).
QString TimingMilliSec();

} // namespace Lib_Main

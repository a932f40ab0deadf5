#pragma once

#include <QDateTime>
#include <cstdint>
#include <functional>

namespace platform::win::clock {

// Local date and time to the millisecond (time zone from TZ).
QDateTime now();
// The system's 32-bit tick counter: milliseconds since the computer started, wrapping about
// every 49.7 days as Windows' does.
uint32_t tickCount();
// Milliseconds since the computer started, 64-bit.
int64_t uptimeMilliseconds();

// Tests replace the sources; an empty function restores the real one.
void setNowSource(std::function<QDateTime()> source);
void setTickSource(std::function<uint32_t()> source);
void setUptimeSource(std::function<int64_t()> source);

} // namespace platform::win::clock

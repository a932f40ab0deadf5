#include "common/lib_main_temps.h"

#include "platform/win/clock.h"

namespace Lib_Main {
namespace {
int64_t PvLWrapOffset = 0;
uint32_t PvLLastReading = 0;
} // namespace

// TODO(texte): minimal body until the time services land.
int64_t GetTickCount64() {
    const uint32_t reading = platform::win::clock::tickCount();
    if (reading < PvLLastReading) {
        PvLWrapOffset += int64_t{1} << 32;
    }
    PvLLastReading = reading;
    return PvLWrapOffset + reading;
}

// TODO(texte): minimal body until the time services land.
QString TimingMilliSec() {
    return platform::win::clock::now().time().toString(QStringLiteral("HH:mm:ss:zzz"));
}

} // namespace Lib_Main

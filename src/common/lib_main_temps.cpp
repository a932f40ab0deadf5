#include "common/lib_main_temps.h"

#include "platform/win/clock.h"

namespace Lib_Main {

// TODO(texte): minimal body until the time services land.
int64_t GetTickCount64() {
    static uint32_t last = 0;
    static int64_t high = 0;
    const uint32_t now = platform::win::clock::tickCount();
    if (now < last) {
        high += int64_t{1} << 32;
    }
    last = now;
    return high + now;
}

} // namespace Lib_Main

#include "common/lib_main_temps.h"

#include "platform/win/clock.h"

namespace Lib_Main {
namespace {
int64_t PvWrapOffset = 0;
uint32_t PvLastReading = 0;
} // namespace

// TODO(texte): the time issue owns this module.
int64_t GetTickCount64() {
    const uint32_t v = platform::win::clock::tickCount();
    if (v < PvLastReading) {
        PvWrapOffset += int64_t{1} << 32;
    }
    PvLastReading = v;
    return PvWrapOffset + v;
}

} // namespace Lib_Main

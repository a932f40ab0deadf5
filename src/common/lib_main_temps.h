#pragma once

#include <cstdint>

namespace Lib_Main {

// Milliseconds since the computer started, growing across the 32-bit counter's wrap.
int64_t GetTickCount64();

} // namespace Lib_Main

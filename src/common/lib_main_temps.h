#pragma once

#include <cstdint>

namespace Lib_Main {

// Milliseconds since the computer started, growing across the wrap of the 32-bit tick counter.
int64_t GetTickCount64();

} // namespace Lib_Main

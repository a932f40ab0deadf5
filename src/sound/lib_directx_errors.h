#pragma once

#include <QString>
#include <cstdint>

namespace Lib_DirectX {

// The component's English description of a negative code; a code it does not describe gives
// its decimal text ("-95").
[[nodiscard]] QString componentErrorText(int32_t code);

} // namespace Lib_DirectX

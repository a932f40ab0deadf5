#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Main {

inline constexpr int32_t HKEY_CURRENT_USER = static_cast<int32_t>(0x80000001U);
inline constexpr int32_t HKEY_LOCAL_MACHINE = static_cast<int32_t>(0x80000002U);

// Reads one registry value as text into `value`; returns 0 or the failing call's code.
[[nodiscard]] int32_t GetRegValue(int32_t root, const QString& keyPath, const QString& valueName,
                                  QString& value);

} // namespace Lib_Main

#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/win/profile.h"

namespace Lib_Main {

// Predefined registry roots, as the suite passes them (Long values); root 0 picks the root by
// platform.
inline constexpr int32_t HKEY_CLASSES_ROOT = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t HKEY_CURRENT_USER = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t HKEY_LOCAL_MACHINE = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t HKEY_USERS = static_cast<int32_t>(0x80000003u);

// Registry value types.
inline constexpr int32_t REG_SZ = 1;
inline constexpr int32_t REG_EXPAND_SZ = 2;
inline constexpr int32_t REG_DWORD = 4;

// Result codes of the registry operations besides the platform's own.
inline constexpr int32_t kRegSuccess = 0;
inline constexpr int32_t kRegMissingPath = 1010;
inline constexpr int32_t kRegMoreData = 234;

// The value of the key, or the default: a bad file name, a missing file, section or key all give
// the default. The whole value comes back, however long.
QString LectureIni(const QString& file, const QString& section, const QString& key,
                   const QString& fallback);
// Writes the key, creating file, section and key; on failure creates the file's folder, then
// clears its read-only attribute, trying again after each. False for a blank section or key.
[[nodiscard]] bool EcritureIni(const QString& file, const QString& section, const QString& key,
                               const QString& valueText);
// Writes several keys of one section in one save, with the same retries.
[[nodiscard]] bool writeIniKeys(const QString& file, const QString& section,
                                const std::vector<platform::win::profile::ProfileEntry>& keys);
// Reads a registry value (empty name: the key's default value) into `valueText`; 0 on success.
[[nodiscard]] int32_t GetRegValue(int32_t racine, const QString& key, const QString& valueName,
                                  QString& valueText);
// Writes a registry value: REG_DWORD for type 4, else REG_SZ; 0 on success.
[[nodiscard]] int32_t SetRegValue(int32_t racine, const QString& key, const QString& valueName,
                                  const QString& valueText, int32_t valueType);
// Clears from the file's attributes the bits of the mask that are set (1 = read-only).
void RemoveFlag(const QString& path, int32_t mask);

// True when the key's switch in [UNC_Actif<suffix>] of a settings file reads exactly "ON": the
// key is then read from the "_UNC" form of its section.
[[nodiscard]] bool uncSwitchOn(const QString& file, const QString& key, const QString& suffix = {});

} // namespace Lib_Main

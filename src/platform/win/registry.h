#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform::win::registry {

// The registry is a store of ours: one INI-style file per root key in the folder
// C:\Windows\Registry ("HKEY_LOCAL_MACHINE.ini"), a section per key path, a line per value:
//   [Software\Tarvik\Feedmill]
//   Style=sz:"Bleu"
//   @=expand_sz:"%ProgramFiles%\Tarvik"      (the key's default value)
//   ThemeActive=dword:00000001
// Types are sz:"text", expand_sz:"text", dword:8 hex digits and hex(n):bytes; an empty data part
// is a value without data.

inline constexpr int32_t kErrorSuccess = 0;
inline constexpr int32_t kErrorFileNotFound = 2;
inline constexpr int32_t kErrorAccessDenied = 5;
inline constexpr int32_t kErrorInvalidHandle = 6;
inline constexpr int32_t kErrorInvalidParameter = 87;

// The root the site's own settings live under.
inline constexpr int32_t kLocalMachine = static_cast<int32_t>(0x80000002u);

inline constexpr int32_t kRegNone = 0;
inline constexpr int32_t kRegSz = 1;
inline constexpr int32_t kRegExpandSz = 2;
inline constexpr int32_t kRegBinary = 3;
inline constexpr int32_t kRegDword = 4;

// A value as the registry holds it: texts in Windows-1252 with their terminating zero, a
// REG_DWORD as 4 little-endian bytes.
struct RegValue {
    int32_t type = kRegNone;
    QByteArray data;
};

// Native path of a root's file; empty for a root that is not a predefined key.
QString rootFile(int32_t root);

// Opens the key, creating it empty when it is missing, as RegCreateKey does; 0 or an error code.
[[nodiscard]] int32_t createKey(int32_t root, const QString& keyPath);
// True when the key exists (it may hold no value); nothing is created.
[[nodiscard]] bool keyExists(int32_t root, const QString& keyPath);
// Reads a value; kErrorFileNotFound when the key or value is missing. An empty name is the key's
// default value.
[[nodiscard]] int32_t queryValue(int32_t root, const QString& keyPath, const QString& name,
                                 RegValue& value);
// Writes a value, creating its key; 0 or an error code.
[[nodiscard]] int32_t setValue(int32_t root, const QString& keyPath, const QString& name,
                               const RegValue& value);

} // namespace platform::win::registry

#pragma once

#include <QString>
#include <cstdint>

namespace platform::win::shell {

// Results of the shell file operation that callers recognise; other failures carry the Windows
// error code of their cause (5 access denied, 3 path not found, 112 disk full...).
inline constexpr int32_t kSuccess = 0;
inline constexpr int32_t kInUse = 32;
inline constexpr int32_t kSameFile = 113;
inline constexpr int32_t kSourceMissing = 1026;
inline constexpr int32_t kCancelled = 1223;
inline constexpr int32_t kAccessDenied = 5;
inline constexpr int32_t kPathNotFound = 3;
inline constexpr int32_t kDiskFull = 112;
inline constexpr int32_t kWriteFault = 29;

// Copies a file (or a folder with its contents) to the target, overwriting an existing file and
// making the target's missing folders; a target that is a folder receives the file under its
// own name. The target is replaced whole or not at all. No dialog is ever shown.
[[nodiscard]] int32_t copyFile(const QString& source, const QString& target, int32_t flags);
// Deletes one file for good (never to a recycle bin); a folder is refused.
[[nodiscard]] int32_t deleteFile(const QString& path, int32_t flags);

} // namespace platform::win::shell

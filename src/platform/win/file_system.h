#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace platform::win::fs {

// Windows file attribute bits as this machine shows them: read-only is the owner's write bit
// cleared, hidden a name starting with ".", archive every regular file.
inline constexpr uint32_t kAttributeReadOnly = 1;
inline constexpr uint32_t kAttributeHidden = 2;
inline constexpr uint32_t kAttributeDirectory = 16;
inline constexpr uint32_t kAttributeArchive = 32;

// FindFirstFile: true when a file or folder matches the path; "*" and "?" in the last component
// match any name, without regard to case. A path ending with "\" matches nothing.
bool findFirstFile(const QString& path);
std::optional<uint32_t> attributes(const QString& windowsPath);
// Only the read-only bit can change here; the others are facts of the file.
[[nodiscard]] bool setAttributes(const QString& windowsPath, uint32_t attributes);

bool isFolder(const QString& windowsPath);
// Makes one folder level whose parent exists, for the site's group as `makeSiteFolder` does;
// true when it is there. On failure `error`, when given, receives the system's error number.
[[nodiscard]] bool makeFolder(const QString& windowsPath, int* error = nullptr);
// Free bytes for the user on the drive holding the path; nothing when it cannot be asked.
std::optional<double> freeBytes(const QString& windowsPath);

// Numbered files of the program (the sound level profiles): the lowest free number from 1 to 255,
// 0 when all are taken; a number is in use from claim to release.
int16_t lowestFreeFileNumber();
void claimFileNumber(int16_t number);
void releaseFileNumber(int16_t number);

// Frees every file number, as at start.
void resetFileNumbers();

} // namespace platform::win::fs

#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Main {

// Installs (create true) or removes the program's start-up shortcut; the delay is clamped in
// the caller's variable.
void CreateShortCutLaunchBroadcasting(bool create, int32_t& delai, const QString& appelant);
// Writes the pending log lines, then asks the computer to restart (mode 2).
void ShutdownWindowsNT(int32_t mode);

} // namespace Lib_Main

#pragma once

#include <QString>
#include <cstdint>

class QWidget;

// External programs and documents, the start-up shortcut and the computer restart.
namespace Lib_Main {

// Show modes and shutdown modes of the system.
inline constexpr int32_t SW_SHOWNORMAL = 1;
inline constexpr int32_t EWX_LOGOFF = 0;
inline constexpr int32_t EWX_SHUTDOWN = 1;
inline constexpr int32_t EWX_REBOOT = 2;
inline constexpr int32_t EWX_FORCE = 4;
inline constexpr int32_t EWX_POWEROFF = 8;

// Opens a document or link, or starts a program file with its parameters, as the shell would
// for `verb` ("Open"). Greater than 32 on success; otherwise the shell's error code (2 file not
// found, 3 path not found, 5 access denied, 31 no association); 0 after an error.
[[nodiscard]] int32_t ExecuterProgrammeExterne(QWidget* owner, const QString& verb,
                                               const QString& file, const QString& parameters,
                                               const QString& dossier, int32_t showMode);

// Waits for a process started through platform::win::startProcess while window events go on;
// `maxDelay` milliseconds at most (0 or less: no limit), and no longer once the session ends.
// Returns the exit code, 259 when the time-out or the session end came first, 0 for a process
// that cannot be reached.
[[nodiscard]] int32_t AttenteFinProcessusExterne(int32_t processId, int32_t maxDelay);

// Installs (create True) or removes the start-up shortcut that starts the program after `delay`
// milliseconds; `delay` is brought into 1000..120000 in the caller's variable.
void CreateShortCutLaunchBroadcasting(bool create, int32_t& delay, const QString& caller);

// Writes the pending log lines, then asks the system to end the session in `mode` (EWX_*), by
// force.
void ShutdownWindowsNT(int32_t mode);

} // namespace Lib_Main

#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace platform::win {

// External processes, always started from a program and an argument vector, never a shell.

// Whether a started process may outlive the program. A process Windows starts lives on after
// its starter; one that works for the program alone (the converter, writing a file that the
// program records and deletes) must not go on writing once the program is gone.
enum class ProcessLife {
    Own,
    // Killed (SIGKILL) when the program ends, however it ends: a crash and a SIGKILL included.
    // What it starts in turn is its own affair (the converter ends its ffmpeg itself).
    EndsWithProgram,
};

// Starts a program; its identifier, or 0 when it could not start. The process stays known here,
// so its exit code can be read after it ended.
[[nodiscard]] int32_t startProcess(const QString& program, const QStringList& arguments,
                                   const QString& workingFolder = {},
                                   ProcessLife life = ProcessLife::Own);
// Exit code of a process started by startProcess: 259 while it runs; nothing for an identifier
// that is not one of ours or was released.
[[nodiscard]] std::optional<int32_t> processExitCode(int32_t id);
// Sleeps until the process ends or `milliseconds` pass, whichever comes first.
void waitForProcess(int32_t id, int milliseconds);
// Forgets an ended process: its identifier answers nothing afterwards, except its last error line.
void releaseProcess(int32_t id);
// Stops a running process and every process of its group (each started process leads a group of
// its own): asks them to end, and kills what is still running after `graceMilliseconds`. Its exit
// code then reads as that of a process Windows terminated.
void stopProcess(int32_t id, int graceMilliseconds = 2000);
// The last non-blank line that the process wrote to its error output, trimmed; still known after
// the process was released, until its identifier is reused.
[[nodiscard]] QString lastErrorLine(int32_t id);

// The signal that ended the process (its exit code then reads 1, as for a process Windows
// terminated), nothing while it runs or when it exited by itself; still known after the process
// was released, until its identifier is reused.
[[nodiscard]] std::optional<int> endingSignal(int32_t id);
// A signal as the system names it: "9 (SIGKILL)", or only the number when it has no name.
[[nodiscard]] QString signalName(int signal);

// What the shell does for "open": opens a document, folder or link with the desktop's opener
// (xdg-open, the path as one argument), or starts a program file with its parameters split into
// arguments as the system's command lines are (blanks separate, double quotes group). Greater than
// 32 on success, else 2 file not found, 3 path not found, 5 access denied, 31 no association.
[[nodiscard]] int32_t shellOpen(const QString& verb, const QString& file, const QString& parameters,
                                const QString& workingFolder);

// Ends every process still running and forgets them all, as at start.
void resetProcessTable();

} // namespace platform::win

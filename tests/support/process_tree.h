#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <string>

#include <sys/types.h>

namespace testsupport {

// One process as /proc shows it.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = 0; // 'R', 'S', 'Z' (ended, not yet reaped)...
    // Clock ticks after boot when it started: with the pid, it names one process for good.
    unsigned long long started = 0;
    QString name; // the command's name the kernel keeps ("ffmpeg", "exe")
};

// The process `pid` now; nothing once it is gone.
[[nodiscard]] std::optional<ProcessEntry> processEntry(pid_t pid);
// Every process the system shows now.
[[nodiscard]] QList<ProcessEntry> processTable();
// The processes below `pid` now (children, their children...).
[[nodiscard]] QList<ProcessEntry> descendantsOf(pid_t pid);
// True while the process that `entry` saw still runs: there, the same one, and not ended.
[[nodiscard]] bool stillRuns(const ProcessEntry& entry);
// The entries of `entries` that still run.
[[nodiscard]] QList<ProcessEntry> stillRunning(const QList<ProcessEntry>& entries);
// "pid name" of each entry, for a failure's text.
[[nodiscard]] std::string describe(const QList<ProcessEntry>& entries);

} // namespace testsupport

#pragma once

#include <QProcess>
#include <QString>
#include <memory>
#include <string>

namespace testsupport {

// The program at `programPath` started as scripts/smoke.sh starts it, on the demo site copied
// at `root`: its drives, an offscreen display, no sound output, and a home and XDG folders of
// its own under the root, so nothing of the user running the tests is read or written.
[[nodiscard]] std::unique_ptr<QProcess> startOnDemoSite(const QString& programPath,
                                                        const QString& root);

// Waits, at most `ms`, until `program` holds UDP `port` on 127.0.0.1 or has ended; true when it
// listens.
[[nodiscard]] bool waitUntilListening(QProcess& program, quint16 port, int ms = 90000);

// What a test that waited in vain for `program` (started on the site at `root`) needs to say why:
// its output, the last lines of its day files and, while it runs, where each of its threads
// stands (gdb's backtraces).
[[nodiscard]] std::string describeProgram(QProcess& program, const QString& root);

// The milliseconds `program` takes to end after `signalNumber`; -1 when it has not ended within
// 20 s. Taken on a program that has only started, it is what a plain session end costs this
// machine now: a test bounds the extra cost of ending during some work against it, so a busy or
// slow machine does not fail it while a wait for a server or a converter still does.
[[nodiscard]] qint64 msToEnd(QProcess& program, int signalNumber);

// The session end's own limit: at most this many milliseconds over a plain end.
inline constexpr qint64 kSessionEndExtraMs = 5000;

// The session end's rule itself: a program at rest ends within this many milliseconds of
// SIGTERM. A test holds it on the fastest of a few ends, which a busy machine slows in some runs
// and a slow end (a pause in the unload, a signal looked at every few seconds) in every one.
inline constexpr qint64 kSessionEndLimitMs = 5000;

} // namespace testsupport

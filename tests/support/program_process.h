#pragma once

#include <QProcess>
#include <QString>
#include <memory>

namespace testsupport {

// The program at `programPath` started as scripts/smoke.sh starts it, on the demo site copied
// at `root`: its drives, an offscreen display, no sound output, and a home and XDG folders of
// its own under the root, so nothing of the user running the tests is read or written.
[[nodiscard]] std::unique_ptr<QProcess> startOnDemoSite(const QString& programPath,
                                                        const QString& root);

// Waits, at most `ms`, until `program` holds UDP `port` on 127.0.0.1 or has ended; true when it
// listens.
[[nodiscard]] bool waitUntilListening(QProcess& program, quint16 port, int ms = 90000);

} // namespace testsupport

#pragma once

#include <QByteArray>
#include <QProcess>
#include <cstdio>

namespace testsupport {

// Tests that re-run a test binary as a child talk with it in lines that start with "@" on its
// standard output; anything else the child prints is passed over.
inline void sayToParent(const QByteArray& line) {
    std::fputs(("@" + line + "\n").constData(), stdout);
    std::fflush(stdout);
}

// The child's next protocol line, waiting for it as long as the child lives; empty when it ends.
inline QByteArray nextProtocolLine(QProcess& process, int timeoutMs = 60000) {
    for (;;) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith('@')) {
                return line.mid(1);
            }
        }
        if (!process.waitForReadyRead(timeoutMs)) {
            return {};
        }
    }
}

} // namespace testsupport

#pragma once

#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace testsupport {

// Waits for `done` without processing events (what it waits on runs in another process),
// looking every `pollMs`; false when `timeoutMs` passed first.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs, int pollMs = 20) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    return true;
}

} // namespace testsupport

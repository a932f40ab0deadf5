#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <functional>

namespace testsupport {

// The program's unload ends the application's event loop. Qt keeps that request until the
// application's own loop runs, and until then every event loop started (a modal box's, a wait's)
// returns at once. A test that shows real modal windows after an earlier test's program ended
// lets the application's loop run once first, which clears the request.
inline void clearEndedLoops() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Processes events until `done` holds or `timeoutMs` runs out; says whether it held.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

} // namespace testsupport

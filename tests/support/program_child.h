#pragma once

#include <QObject>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "mainwindow/frm_main.h"
#include "program.h"

namespace testsupport {

// For a test binary run again as a child: runs the program and, once its main window shows,
// `onceShown` one time; then ends the process with the program's code, as the program itself
// would, without the test runner's own exit.
[[noreturn]] inline void runProgramActingOnceShown(const std::function<void()>& onceShown) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll, &onceShown] {
        if (!Frm_Main::isLoaded() || !Frm_Main::instance()->isVisible()) {
            return;
        }
        poll.stop();
        onceShown();
    });
    poll.start(50);
    const int code = runProgram();
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace testsupport

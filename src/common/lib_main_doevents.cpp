#include "common/lib_main_doevents.h"

#include <QCoreApplication>
#include <QThread>

namespace Lib_Main {
namespace {
int doEventsDepth = 0;
constexpr unsigned long kPauseMs = 2;
} // namespace

void DoEvents() {
    ++doEventsDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --doEventsDepth;
}

int DoEventsDepth() {
    return doEventsDepth;
}

void shortPause() {
    QThread::msleep(kPauseMs);
}

} // namespace Lib_Main

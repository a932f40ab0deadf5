#include "common/lib_main_doevents.h"

#include <QCoreApplication>
#include <QThread>

namespace Lib_Main {
namespace {
int PvIDoEventsDepth = 0;
constexpr unsigned long kPauseMs = 2;
} // namespace

void DoEvents() {
    ++PvIDoEventsDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --PvIDoEventsDepth;
}

int DoEventsDepth() {
    return PvIDoEventsDepth;
}

void PauseCourte() {
    QThread::msleep(kPauseMs);
}

} // namespace Lib_Main

/*
 * Pumps pending events through the platform layer, reports the pump's nesting depth, and gives
 * waiting loops a 2 ms sleep.
 */
#include "common/lib_main_doevents.h"

#include <QThread>

#include "platform/win/event_pump.h"

namespace Lib_Main {
namespace {
constexpr unsigned long kPauseMs = 2;
} // namespace

void DoEvents() {
    platform::win::pumpEvents(QEventLoop::AllEvents);
}

int DoEventsDepth() {
    return platform::win::pumpDepth();
}

void shortPause() {
    QThread::msleep(kPauseMs);
}

} // namespace Lib_Main

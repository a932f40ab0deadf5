/*
 * Runs Qt event processing under a scope guard that raises one shared depth counter, so a pump
 * started inside another reads 2.
 */
#include "platform/win/event_pump.h"

#include <QCoreApplication>

namespace platform::win {
namespace {
int g_pumpDepth = 0;

struct CountedPump {
    CountedPump() { ++g_pumpDepth; }
    ~CountedPump() { --g_pumpDepth; }
    // An implicit copy would count down without having counted up, leaving the depth too low.
    CountedPump(const CountedPump&) = delete;
    CountedPump& operator=(const CountedPump&) = delete;
};
} // namespace

void pumpEvents(QEventLoop::ProcessEventsFlags flags) {
    const CountedPump counted;
    QCoreApplication::processEvents(flags);
}

void runCountedLoop(QEventLoop& loop, QEventLoop::ProcessEventsFlags flags) {
    const CountedPump counted;
    loop.exec(flags);
}

int pumpDepth() {
    return g_pumpDepth;
}

} // namespace platform::win

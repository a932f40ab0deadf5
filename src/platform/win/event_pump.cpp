#include "platform/win/event_pump.h"

#include <QCoreApplication>

namespace platform::win {
namespace {
int g_pumpDepth = 0;
} // namespace

void pumpEvents(QEventLoop::ProcessEventsFlags flags) {
    struct Counted {
        Counted() { ++g_pumpDepth; }
        ~Counted() { --g_pumpDepth; }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    } counted;
    QCoreApplication::processEvents(flags);
}

int pumpDepth() {
    return g_pumpDepth;
}

} // namespace platform::win

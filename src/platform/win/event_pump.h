#pragma once

#include <QEventLoop>

namespace platform::win {

// Processes the window events pending now from inside a handler that has not returned: a long
// operation that keeps the program alive, a wait for another process. Meanwhile other handlers
// may be entered; every such pump, whoever runs it, counts in pumpDepth(), so that work which must
// never start inside another one (a publication request, the program's unload) waits for the
// handler to return. Every place that processes events itself goes through here.
void pumpEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// Runs `loop` until it quits, counted as a pump the whole time: a wait that leaves the person's
// windows working (a request's box) lets their handlers in, as pumpEvents does.
void runCountedLoop(QEventLoop& loop, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// How many pumpEvents calls and counted loops are running now.
[[nodiscard]] int pumpDepth();

} // namespace platform::win

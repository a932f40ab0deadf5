#pragma once

namespace Lib_Main {

// Processes pending window events, as long operations do to keep the program alive. While it
// runs, a handler may be entered again: DoEventsDepth() tells how many such calls are running,
// these and every other place that processes events itself (platform::win::pumpEvents: a tag
// save's wait for another station, the converter's wait).
void DoEvents();
[[nodiscard]] int DoEventsDepth();
// A short sleep between two DoEvents of a waiting loop, so a wait does not burn a whole core.
void shortPause();

} // namespace Lib_Main

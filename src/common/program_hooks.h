#pragma once

namespace common {

// Connects the lower layers' announcements inside common: every error scope reports to the error
// record and the log, and the debug trace reaches the debug window. The start-up runs it once.
void installProgramHooks();

} // namespace common

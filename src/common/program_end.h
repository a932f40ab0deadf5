#pragma once

namespace common {

// Ends the program at once, as the database layer's Abort and the abandoned base chooser do:
// the log lines not yet written go to the day file first, then the process ends with `code`.
[[noreturn]] void endProgramNow(int code = 0);

} // namespace common

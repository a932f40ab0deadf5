#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace Lib_Public {

// Appends one log line (time, three context columns, text) to the log list; an incident also
// goes to the incidents list. `ecritureAutorisee` lets this call write the list to the day file.
void TraceLog(int16_t col1, int16_t col2, int16_t col3, const QString& texte,
              bool incident = false, bool ecritureAutorisee = true);

// Ends the program at once, without the main window's shutdown steps (the database layer's
// Abort, the abandoned base chooser): every line logged so far goes to the day file first. Tests
// install a replacement, called after the log is written, and the call then returns.
void endProgramNow(int code = 1);
void setEndProgramNowForTests(std::function<void()> replacement);

} // namespace Lib_Public

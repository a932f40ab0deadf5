#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// Appends one log line (time, three context columns, text) to the log list; an incident also
// goes to the incidents list. `ecritureAutorisee` lets this call write the list to the day file.
void TraceLog(int16_t col1, int16_t col2, int16_t col3, const QString& texte, bool incident = false,
              bool ecritureAutorisee = true);
// A framed entry: a line of the frame character as long as the text, the text, the frame again.
void TraceLogEncadre(int16_t col1, int16_t col2, int16_t col3, const QString& texte,
                     const QString& cadre, bool incident);

} // namespace Lib_Public

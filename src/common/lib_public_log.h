#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace Lib_Public {

// Appends one log line (time, three context columns, text) to the log list; an incident also
// goes to the incidents list. `ecritureAutorisee` lets this call write the list to the day file.
void TraceLog(int16_t col1, int16_t col2, int16_t col3, const QString& texte,
              bool incident = false, bool ecritureAutorisee = true);
// Writes the list to the day file and empties it. An empty date text means today's file.
void TraceLogForce(QStringList& liste, QString& dateTexte, bool hier);

} // namespace Lib_Public


namespace Lib_Public {

// A framed entry: a line of `cadre` as long as the text, the text, and the frame line again.
void TraceLogEncadre(int16_t col1, int16_t col2, int16_t col3, const QString& texte,
                     const QString& cadre, bool incident);

// Ends the program at once, without the main window's shutdown steps, once the log list has been
// written to the day file. Tests install a replacement so that the test process goes on; the
// call then returns.
void endProgramNow(int code = 1);
void setEndProgramNowForTests(std::function<void()> replacement);

} // namespace Lib_Public

#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Lib_Public {

// Appends one log line (time, three context columns, text) to the log list; an incident also
// goes to the incidents list. `ecritureAutorisee` lets this call write the list to the day file.
void TraceLog(int16_t col1, int16_t col2, int16_t col3, const QString& texte,
              bool incident = false, bool ecritureAutorisee = true);
// Writes the list to the day file and empties it. An empty date text means today's file.
void TraceLogForce(QStringList& liste, QString& dateTexte, bool hier);

} // namespace Lib_Public

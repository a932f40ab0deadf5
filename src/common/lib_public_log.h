#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

#include "common/lib_public_globals.h"

namespace Lib_Public {

// Debug switches, off in normal use: every procedure's preamble traces its name to the log
// (PbBTraceLogDebug) or to the on-screen debug list (PbBTraceDebugEcran).
extern bool PbBTraceLogDebug;
extern bool PbBTraceDebugEcran;
// One flag per base; while the first is non-zero an incident does not tick the Incidents box.
extern std::array<int16_t, kNbZones> incidentsMuted;

// Appends one log line (time, three context columns, text) to the log list; an incident also
// goes to the incidents list. `writeAllowed` lets this call write the list to the day file.
void TraceLog(int16_t col1, int16_t col2, int16_t col3, const QString& text, bool incident = false,
              bool writeAllowed = true);
// The text between two lines of the frame character, as long as the text.
void TraceLogEncadre(int16_t col1, int16_t col2, int16_t col3, const QString& text,
                     const QString& cadre, bool incident);
// Writes the list to the day file and empties it. An empty date text means today's file and is
// filled with today's date as YYYYMMDD; `yesterday` files the lines under the previous day.
void TraceLogForce(QStringList& list, QString& dateText, bool yesterday);
// The debug form of a line: "Debug:" in place of the columns.
void TraceLogDebug(const QString& text);
// Adds a line on top of the on-screen debug list.
void TraceDebugEcran(const QString& text);
// Lets the user pick a log file of the folder and opens it in the text viewer.
void LectureLog(const QString& dossier, const QString& prefix);

// The station identity that the header block names, as the site set-up gives it (the program
// connects it at start; empty until then).
void setStationIdentitySource(std::function<QString()> source);

} // namespace Lib_Public

namespace common {

inline constexpr qsizetype kLogBatchLines = 200;
inline constexpr qsizetype kMaxIncidentLines = 1000;
inline constexpr qsizetype kMaxDebugLines = 2000;
// Lines kept in memory while the day file cannot be written.
inline constexpr qsizetype kMaxKeptLogLines = 10000;
inline constexpr int kLogKeepDays = 45;

// Lines kept after failed writes, oldest first, waiting for the next write (or, while another
// process holds the day file's lock, for the retry that runs every second from the event loop).
QStringList keptLogLines();
// The end's writes: they wait a while in all for a day file that another process holds, and the
// retry stops.
void beginLogEnd();
// The end wrote `lines` that no day file got to the standard error: the record that the next
// start reads says so.
void recordLogLinesSentToStandardError(qsizetype lines);
// Forgets the run's log bookkeeping (header and purge dates, advices, kept lines), the log lists,
// the incidents box and the debug switches, as at start.
void resetLogState();

} // namespace common

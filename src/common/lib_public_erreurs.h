#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// The error record, written by every error scope just before it calls the logger.
extern int32_t PbLErreurNumero;
extern QString PbSErreurSource;
extern QString PbSErreurDescription;
extern int32_t PbLErreurLigne;
// The count of bases known to the logger; a base index at or above it is logged as this count.
extern int16_t PbINbZones;

// Base of the error numbers that the program raises itself.
inline constexpr int32_t kProgramErrorBase = static_cast<int32_t>(0x80040000U);
// Automation error of an object disconnected from its clients.
inline constexpr int32_t kDisconnectedObjectError = static_cast<int32_t>(0x80010108U);

// Makes every error scope write the error record and call GestionDesErreurs; the start-up runs it.
void installErrorReporter();

// Clears the error record and the count of bases, as at start.
void resetErrorRecord();

// Writes the framed error entry of the error record into the log and the incidents list; shows
// nothing, and writes nothing while the program is closing or an error is being logged.
void GestionDesErreurs(int16_t noZone, const QString& procedure);

// Shows the suite's French message for a numbered error (nothing when `quiet`).
void GestErr(int32_t code, const QString& parameter, const QString& title, bool quiet,
             const QString& caller);
void GestErr_Fra(int32_t code, const QString& parameter, const QString& title, bool quiet,
                 const QString& caller);
// The French text of a suite error code with its parameter.
QString GestErr_Message(int32_t code, const QString& p);

} // namespace Lib_Public

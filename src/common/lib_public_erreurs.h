#pragma once

#include <QString>

#include <cstdint>

namespace Lib_Public {

// The error record, written by every error scope just before it calls the logger.
extern int32_t PbLErreurNumero;
extern QString PbSErreurSource;
extern QString PbSErreurDescription;
extern int32_t PbLErreurLigne;

// Writes the framed error entry of the error record into the log and the incidents list.
void GestionDesErreurs(int16_t noZone, const QString& procedure);

// Shows (unless silent) and logs the suite's message of `code` with its parameter.
void GestErr(int32_t code, const QString& parametre, const QString& titre, bool silencieux,
             const QString& appelant);

} // namespace Lib_Public

namespace Lib_Public {

// Shows the suite's French message of `code` (unless `silencieux`), built around `parametre`.
void GestErr(int32_t code, const QString& parametre, const QString& titre, bool silencieux,
             const QString& appelant);

} // namespace Lib_Public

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

} // namespace Lib_Public

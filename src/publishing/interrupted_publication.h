#pragma once

#include <QString>
#include <optional>

#include "publishing/upload_hand_off.h"

namespace publishing {

// A publication in progress leaves the stamps it may have to put back in section [Publication]
// of TK7_Feedmill_Publication.Ini, beside the general settings file, from before its first stamp
// to its end: a process killed in between leaves the section for the next start.

// The file's path in the settings folder.
[[nodiscard]] QString interruptedPublicationFile();

// Writes the section whole; false when it could not be written.
[[nodiscard]] bool recordPublicationInProgress(const StampBackup& backup);
// The section left in the file, if any.
[[nodiscard]] std::optional<StampBackup> publicationInProgress();
// Removes the section, leaving the rest of the file as it was.
void clearPublicationInProgress();

// At start-up, before held requests run: a publication left unfinished gets its stamps back,
// logged as the incident "UDP: Publication interrupted: stamp put back: " and the episode code,
// and its section goes.
void restoreInterruptedPublication();

} // namespace publishing

#pragma once

#include <QString>
#include <cstdint>

#include "database/btr_creation.h"
#include "platform/btrieve/btrcall.h"

namespace testsupport {

// The catalogue row of a file as a description, the way the description file writes it
// (the catalogue must be filled first).
[[nodiscard]] Lib_Data_BTRieve::CreationDescription descriptionOf(int16_t fileNo);

// Creates file `fileNo` empty from its catalogue row in the Windows folder `folder` (station
// 1) and opens it; returns the engine status of the first step that failed, else 0.
[[nodiscard]] int16_t createCatalogueFile(int16_t fileNo, const QString& folder,
                                          platform::btrieve::PositionBlock& block);

} // namespace testsupport

/*
 * Keeps the shared output levels, which callers can change in place through a range-checked
 * reference.
 */
#include "settings/niveau_sortie.h"

#include "common/errors.h"

namespace Lib_Public {

std::array<OutputLevel, kOutputLevelCount> PbTNiveauSortie{};

OutputLevel& outputLevel(int16_t index) {
    // Tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= kOutputLevelCount) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    return PbTNiveauSortie[static_cast<std::size_t>(index)];
}

void resetOutputLevels() {
    PbTNiveauSortie.fill({});
}

} // namespace Lib_Public

/*
 * Holds the program's one feed record and its reset to defaults.
 */
#include "feed/flux.h"

TFlux PbTFlux;

namespace feed {

void resetFeedRecord() {
    PbTFlux = TFlux{};
}

} // namespace feed

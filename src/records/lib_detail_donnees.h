#pragma once

#include <cstdint>

namespace Lib_DetailDonnees {

// Loads the artists of the zone's base into the main window's hidden artist lists.
void InitGeneralArtistes(int16_t NoZone);

} // namespace Lib_DetailDonnees

#pragma once

#include <cstdint>

class Frm_Main;

namespace records {

// A show just saved under a new code in row `NoLig` of the show grid: both pages follow that
// row as a click on it does, so that an episode made next goes under the new show. Unsaved
// changes of the episode page are asked for first; a cancel, or a save of them that wrote
// nothing, leaves the pages as they are.
void followSavedShow(Frm_Main& main, int32_t NoLig);

} // namespace records

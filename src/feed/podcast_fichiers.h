#pragma once

#include <QString>
#include <cstdint>

#include "database/lib_data_btrieve_buffers.h"
#include "records/grid_cells.h"

namespace feed {

// The podcast files that the feeds read.
inline constexpr int16_t kShowsFile = 43;
inline constexpr int16_t kEpisodesFile = 44;
inline constexpr int16_t kImagesFile = 45;

// A text field trimmed of blanks, as the grids show it (a never-written field is empty).
inline QString fieldText(const Lib_Data_BTRieve::RecordBuffer& b,
                         const Lib_Data_BTRieve::Field& f) {
    return records::cellText(b, f);
}

} // namespace feed

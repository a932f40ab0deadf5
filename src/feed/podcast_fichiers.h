#pragma once

#include <QString>
#include <cstdint>

#include "database/lib_data_btrieve_buffers.h"
#include "database/record_files.h"
#include "records/grid_cells.h"

namespace feed {

// The podcast files that the feeds read.
using Lib_Data_BTRieve::kEpisodesFile;
using Lib_Data_BTRieve::kImagesFile;
using Lib_Data_BTRieve::kShowsFile;

// A text field trimmed of blanks, as the grids show it (a never-written field is empty).
inline QString fieldText(const Lib_Data_BTRieve::RecordBuffer& b,
                         const Lib_Data_BTRieve::Field& f) {
    return records::cellText(b, f);
}

} // namespace feed

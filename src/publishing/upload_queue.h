#pragma once

#include <array>

#include "publishing/upload_list.h"

namespace common {
class HiddenListBox;
}

namespace publishing {

// The rows of the three parallel lists (`FrmSetup::ListeSonsAUploader(0..2)`), one per row of
// the first list; a cell missing from the second or third list reads as empty.
[[nodiscard]] UploadList uploadListOf(const std::array<common::HiddenListBox*, 3>& lists);

} // namespace publishing

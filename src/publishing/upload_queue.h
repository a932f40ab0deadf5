#pragma once

#include <array>

#include "publishing/upload_list.h"

namespace common {
class HiddenListBox;
}

namespace publishing {

// The rows of the parallel lists (`FrmSetup::ListeSonsAUploader(0..3)`), one per row of the
// first list; a cell missing from another list reads as empty.
[[nodiscard]] UploadList uploadListOf(const UploadLists& lists);

} // namespace publishing

#include "publishing/upload_list.h"

#include "common/log_lists.h"

namespace publishing {

void appendToUploadLists(const UploadList& uploads,
                         const std::array<common::HiddenListBox*, 3>& lists) {
    for (const UploadEntry& entry : uploads) {
        lists[0]->AddItem(entry.soundName);
        lists[1]->AddItem(entry.localFile);
        lists[2]->AddItem(entry.songCode);
    }
}

} // namespace publishing

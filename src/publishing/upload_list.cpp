/*
 * Spreads queue entries over four parallel lists, one cell in each; rows line up only if the lists
 * start equally long.
 */
#include "publishing/upload_list.h"

#include "common/log_lists.h"

namespace publishing {

void appendToUploadLists(const UploadList& uploads, const UploadLists& lists) {
    for (const UploadEntry& entry : uploads) {
        lists[0]->AddItem(entry.soundName);
        lists[1]->AddItem(entry.localFile);
        lists[2]->AddItem(entry.songCode);
        lists[3]->AddItem(entry.episodeCode);
    }
}

} // namespace publishing

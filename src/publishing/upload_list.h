#pragma once

#include <QString>
#include <array>
#include <vector>

namespace common {
class HiddenListBox;
}

namespace publishing {

// One sound the publication sends after the feed: the name the website reads, the file on this
// computer, the code of its track and the episode whose item names it.
struct UploadEntry {
    QString soundName;
    QString localFile;
    QString songCode;
    QString episodeCode{};

    bool operator==(const UploadEntry&) const = default;
};

using UploadList = std::vector<UploadEntry>;

// The parallel lists of the upload queue (the options window's hidden `ListeSonsAUploader`):
// (0..2) the sound names, local files and song codes, (3) the episode codes.
using UploadLists = std::array<common::HiddenListBox*, 4>;

// Appends each entry to the parallel lists the upload reads, row for row.
void appendToUploadLists(const UploadList& uploads, const UploadLists& lists);

} // namespace publishing

#pragma once

#include <QString>
#include <array>
#include <vector>

namespace common {
class HiddenListBox;
}

namespace publishing {

// One sound the publication sends after the feed: the name the website reads, the file on this
// computer and the code of its track.
struct UploadEntry {
    QString soundName;
    QString localFile;
    QString songCode;

    bool operator==(const UploadEntry&) const = default;
};

using UploadList = std::vector<UploadEntry>;

// Appends each entry to the three parallel lists the upload reads (the options window's hidden
// `ListeSonsAUploader(0..2)`): its sound name, its local file and its song code, row for row.
void appendToUploadLists(const UploadList& uploads,
                         const std::array<common::HiddenListBox*, 3>& lists);

} // namespace publishing

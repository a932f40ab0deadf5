#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "common/errors.h"

namespace common {
class HiddenListBox;
}

namespace publishing {

// The options a publication reads from the options window when it starts.
struct PublicationSettings {
    bool singleEpisode = false; // the feed holds the published episode only
    bool htmlFeed = false;
    bool datedFeedName = false;
    QString format; // in lower case
    int32_t frequency = 0;
    int32_t bitRate = 0;
    QString uploadFolder; // with its final "\"
    // The options window's caption, the title of a database error's box.
    QString setupTitle;
    // The upload queue `ListeSonsAUploader(0..3)`: sound names, local files, song codes, episode
    // codes.
    std::array<common::HiddenListBox*, 4> queue{};
};

// Reads them; a setting that cannot be read is reported in `scope` and left at its default.
[[nodiscard]] PublicationSettings readPublicationSettings(common::ErrorScope& scope);

} // namespace publishing

#pragma once

#include <QString>

#include "common/date_vb.h"

namespace publishing {

// The publication stamp of a request: the date as "YYYYMMDD", the time as the hour and minute on
// two digits followed by "00".
struct PublicationStamp {
    QString date;
    QString time;

    bool operator==(const PublicationStamp&) const = default;
};
[[nodiscard]] PublicationStamp stampOf(const common::DateVb& requestTime);

// The names of the files a publication writes into the upload folder.
struct FeedNaming {
    bool datedName = false; // "_" and the request date after the show code
    bool html = false;      // ".html" instead of ".xml"
};
// The show image, always under ".jpg": the show code, "_" and the request date.
[[nodiscard]] QString imageName(const QString& showCode, const common::DateVb& requestTime);
[[nodiscard]] QString feedName(const QString& showCode, const common::DateVb& requestTime,
                               FeedNaming naming);

// The record field of a sound path holds this many characters; a longer path is refused.
inline constexpr qsizetype kSoundPathWidth = 255;

} // namespace publishing

#pragma once

#include <QString>
#include <optional>

// Order numbers of a show's episodes: key 1 of the episodes (file 44) is the show code (8), the
// order (5) and the track code (8), so a show's episodes lie between two keys.
namespace records {

struct ShowEpisodeKeys {
    QString first; // below any episode of the show
    QString last;  // above any episode of the show
};

// The key range of show `showId` (its code in 8 characters) on key 1.
[[nodiscard]] ShowEpisodeKeys showEpisodeKeys(const QString& showId);

// The order after `lastOrder` (the order field of the show's last episode) as five digits, the
// number it begins with plus one; "00001" for a show without episodes.
[[nodiscard]] QString nextEpisodeOrder(const std::optional<QString>& lastOrder);

} // namespace records

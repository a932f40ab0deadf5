#pragma once

#include <QString>
#include <optional>

#include "publishing/publication_request.h"

namespace publishing {

// What the scan of the episodes reads of one episode to decide whether the request publishes it.
struct EpisodeFacts {
    QString id;
    QString showId;
    QString songId;
    QString publish;     // "N": never published
    QString mode;        // the publication mode as stored
    QString stampedDate; // the publication stamp's date
};

// The publication modes: 0 at the set date (never by a request), 1 at the first broadcast, 2 at
// each broadcast; any other number publishes like 2 without stamping the episode.
enum class PublicationMode { AtSetDate, FirstBroadcast, EachBroadcast, Unstamped };

// The mode read as a number; a blank or unreadable field reads as 0.
[[nodiscard]] PublicationMode publicationModeOf(const QString& field);

// True when the episode is the one the request names: its song (track form), its code (show/
// episode form with an episode code) or its show. Exact comparison, spaces and case included.
[[nodiscard]] bool matchesRequest(const PublicationRequest& request, const EpisodeFacts& episode);

// The line logged when the episode itself says "N", else nothing (the episode may go on).
[[nodiscard]] std::optional<QString> episodeRefusalLine(const PublicationRequest& request,
                                                        const EpisodeFacts& episode);

// True when the mode lets a request publish the episode now.
[[nodiscard]] bool modeAllows(PublicationMode mode, const QString& stampedDate);

// True when publishing in this mode stamps the episode.
[[nodiscard]] bool modeStamps(PublicationMode mode);

// The line logged when the episode's show says "N", else nothing.
[[nodiscard]] std::optional<QString> showRefusalLine(const PublicationRequest& request,
                                                     const QString& showPublish);

} // namespace publishing

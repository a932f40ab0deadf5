#pragma once

#include <QString>
#include <functional>

#include "feed/feed_file.h"

// "Podcast.xml", the one-item RSS feed of an automatic podcast.
namespace publishing {

struct PodcastFeedInputs {
    // The feeds' generator text, unescaped.
    QString generator;
    // The show's title and the item's description, as the per-track file gives them.
    QString title;
    QString description;
    // The station's web site, the feed's link.
    QString webSite;
    // The publication date text; asked once for each line that holds it.
    std::function<QString()> dateText;
};

// The 15 lines of the feed: the title and description with the feeds' letters and escaped, the
// link escaped and written as a valid URI, the generator escaped alone; no enclosure.
[[nodiscard]] feed::FeedFile podcastFeed(const PodcastFeedInputs& inputs);

} // namespace publishing

/*
 * Builds the feed in memory as a fixed sequence of lines and returns it; writing it to disk is
 * left to the caller. The channel and its single item share the same title and link, each built
 * once.
 */
#include "publishing/podcast_feed.h"

#include "common/vb_text.h"
#include "feed/rss_file.h"

using namespace Qt::StringLiterals;

namespace publishing {

feed::FeedFile podcastFeed(const PodcastFeedInputs& in) {
    const QString title =
        u"<title>"_s + feed::feedText(common::trimBlanks(in.title)) + u"</title>"_s;
    const QString link = u"<link>"_s + feed::xmlUri(in.webSite) + u"</link>"_s;
    // Calls dateText anew at each use, so the channel's date and the item's can differ if the
    // clock moves on between them.
    const auto pubDate = [&] { return u"<pubDate>"_s + in.dateText() + u"</pubDate>"_s; };
    feed::FeedFile f;
    f.addLine(u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"_s);
    f.addLine(u"<rss version=\"2.0\">"_s);
    f.addLine(u"<channel>"_s);
    f.addLine(u"<generator>"_s + feed::escapeXml(in.generator) + u"</generator>"_s);
    f.addLine(title);
    f.addLine(link);
    f.addLine(pubDate());
    f.addLine(u"<item>"_s);
    f.addLine(title);
    f.addLine(link);
    f.addLine(u"<description>"_s + feed::feedText(common::trimBlanks(in.description)) +
              u"</description>"_s);
    f.addLine(pubDate());
    f.addLine(u"</item>"_s);
    f.addLine(u"</channel>"_s);
    f.addLine(u"</rss>"_s);
    return f;
}

} // namespace publishing

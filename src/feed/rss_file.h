#pragma once

#include <QString>
#include <QStringList>

#include "feed/feed_file.h"
#include "feed/flux.h"

namespace feed {

// What the RSS file takes besides the feed record.
struct RssInputs {
    // The generator's text, unescaped: program, version, maker's address and station.
    QString generator;
    // The names of the sound types, by the episodes' type index.
    QStringList types;
    // The show's image file is there: the image block is written.
    bool withImage = false;
};

// The RSS 2.0 file of a show: texts through the feed letters and escaped; addresses escaped
// alone and written as valid URIs; no enclosure for an episode without address and no date for
// a show or an episode without one.
[[nodiscard]] FeedFile rssFile(const TFlux& flux, const RssInputs& inputs);

// An address for an XML text or attribute: a valid URI, escaped.
[[nodiscard]] QString xmlUri(const QString& address, UriKind kind = UriKind::Page);

} // namespace feed

#pragma once

#include "feed/feed_file.h"
#include "feed/flux.h"
#include "feed/html_template.h"

namespace feed {

// The built-in HTML view of a show: its title, image and description, then one table per
// episode with its title, description, date and sound. Texts go through the feed letters and are
// escaped; links are written as valid URIs; local files are file URLs when viewing here and
// their names on the website when uploaded.
[[nodiscard]] FeedFile builtInPage(const TFlux& flux, const HtmlInputs& inputs);

} // namespace feed

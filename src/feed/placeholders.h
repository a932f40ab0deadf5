#pragma once

#include <QString>
#include <array>

#include "feed/flux.h"

namespace feed {

// What a placeholder's value depends on besides the feed record: the page is for the website
// (upload), whose files sit in the remote folder, or for viewing here.
struct PlaceholderContext {
    bool upload = false;
    // The show's remote folder, ending in a slash.
    QString remoteFolder{};
};

// One row of a placeholder table: the label the placeholder list shows, the placeholder as a
// template writes it, and the value that a row of that record gives it (none for a marker).
template <typename Record> struct Placeholder {
    const char16_t* label;
    const char16_t* text;
    QString (*value)(const Record&, const PlaceholderContext&);
};

// The show level: the HTML writer finds a show template's placeholders by row and takes the
// value of the same row. The last row marks where the items go.
extern const std::array<Placeholder<TFlux>, 22> kShowPlaceholders;
inline constexpr int kItemsMarkerRow = 21;
// The show's image file, and the image's address.
inline constexpr int kImageRow = 14;
inline constexpr int kImageUrlRow = 18;

// The episode level, for item templates.
extern const std::array<Placeholder<TFluxArticle>, 20> kEpisodePlaceholders;
// The episode's address (its sound's, the RSS file's enclosure) and its sound file.
inline constexpr int kUrlRow = 7;
inline constexpr int kSoundFileRow = 8;

// The value of each row of a table for one record, in row order (a marker gives an empty text).
template <typename Record, size_t N>
std::array<QString, N> placeholderValues(const std::array<Placeholder<Record>, N>& table,
                                         const Record& record, const PlaceholderContext& context) {
    std::array<QString, N> values;
    for (size_t r = 0; r < N; ++r) {
        if (table[r].value != nullptr) {
            values[r] = table[r].value(record, context);
        }
    }
    return values;
}

} // namespace feed

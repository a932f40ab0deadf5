#pragma once

#include <QString>

// The file-name pattern of a show's sounds. A show saved without a pattern of its own is named
// after the options window's default pattern: its page shows that one, and every name built
// for the show (the published sound, the feed's links, the export file) takes the same.
namespace sound {

// `stored` when it is not blank, else `defaultPattern`.
[[nodiscard]] QString showPattern(const QString& stored, const QString& defaultPattern);

// `stored` when it is not blank, else the options window's default pattern of shows.
[[nodiscard]] QString showPattern(const QString& stored);

} // namespace sound

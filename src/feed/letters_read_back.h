#pragma once

#include <QString>

namespace feed {

// The reading direction of the feed letters: the letters the suite's feed readers met as UTF-8
// byte pairs read one byte a character go back to the letter, "&amp;" to "&" and "&apos;" to
// the apostrophe.
[[nodiscard]] QString lettersReadBack(QString text);

} // namespace feed

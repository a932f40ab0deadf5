#pragma once

#include <QString>

namespace publishing {

// The value of a tag in a request text: the characters between the tag, found without regard to
// case from the first character, and the first ">" after the tag's first character, as they
// stand. "" when the text is blank, the tag missing or no ">" follows it.
[[nodiscard]] QString extractTag(const QString& text, const QString& tag);

} // namespace publishing

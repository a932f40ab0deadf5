#pragma once

#include <QString>
#include <QStringView>

namespace feed {

// The character reference at the start of `text` in an attribute value, decoded as a browser
// decodes it there; `used` gets its length, 0 when it is none (the "&" is then plain text).
// Numeric references with or without ";", leading zeros and all, the numbers 0x80 to 0x9F
// read as Windows-1252 as browsers read them; named references whose characters are ASCII
// (those that can change what an address's scheme or a script's strings read), and "&nbsp;".
// A name without ";" followed by "=" or a letter or digit is no reference in an attribute.
[[nodiscard]] QString attributeReference(QStringView text, qsizetype& used);

// An attribute value's text with its character references decoded, as a browser reads it.
[[nodiscard]] QString decodeAttribute(QStringView text);

} // namespace feed

#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>
#include <cstdint>

namespace feed {

// The encodings a page is written in.
enum class PageEncoding : uint8_t {
    Utf8,
    // What browsers read for "iso-8859-1", "latin1", "us-ascii" and the other labels of that
    // family.
    Windows1252,
};

// The encoding the page declares, as a browser finds it: the first meta element with a charset
// attribute, or an http-equiv "Content-Type" whose content names a charset, outside comments
// and other tags' attributes. UTF-8 when it declares none, UTF-8 or UTF-16 (which a page
// declaring it is read as UTF-8), or an encoding that is not written here.
[[nodiscard]] PageEncoding declaredEncoding(const QStringList& lines);

// The page's lines in Windows-1252, each ended by CR LF. A character Windows-1252 has no byte
// for is written as the page reads it back: a numeric character reference in text and
// attributes, a "\u" escape in a script, a "\" escape in a style.
[[nodiscard]] QByteArray windows1252Page(const QStringList& lines);

} // namespace feed

#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace feed {

// One escape for each kind of place a page can hold a value in. HTML text and attribute values
// take escapeHtmlEverywhere (feed_file.h); the places below hold a language of their own, and
// their escapes give text that a value cannot leave. A value inside an attribute is escaped for
// the place first, then for the attribute. Every one drops the characters XML forbids, as the
// HTML escapes do.

// A value for a JavaScript or JSON string, either quote, a template literal or a regular
// expression: every ASCII character other than a letter, a digit or the space, and the two line
// separators, become "\uXXXX", which each of those reads back as the character. Nothing of it
// can end the string or the script element ("<" is escaped too).
[[nodiscard]] QString escapeJsString(QStringView text);

// A value where a script expects an expression: the escaped value in double quotes, a string
// literal (and a JSON string).
[[nodiscard]] QString jsStringLiteral(QStringView text);

// A value for a CSS string in either quote: every ASCII character other than a letter or a
// digit becomes "\HH " (hexadecimal code, then a space that ends the escape).
[[nodiscard]] QString escapeCssString(QStringView text);

// A value where a style expects a value: one token. Letters, digits, "-" and "_" stay, and so
// do a leading "#" (a colour) and "." or "%" after a digit (a number, a percentage); any other
// ASCII character becomes "\HH ", so ";", ":", "}" and the blanks cannot end the declaration or
// start another.
[[nodiscard]] QString escapeCssToken(QStringView text);

// True when a page may link to the address: it names http, https, ftp or mailto (letter case
// and the blanks and controls that browsers pass over ignored, leading spaces of any kind too,
// the characters XML forbids dropped first as every writer drops them), or no scheme at all (a
// relative address: no ":", or something other than a scheme before it, such as "/", "?", "#" or a
// blank), or a drive letter ("C:\..."), which is a local path. "javascript:", "data:", "vbscript:"
// and every other scheme are refused.
[[nodiscard]] bool webAddress(QStringView address);

// The address a meta refresh's content names ("30; url=page.html", "0;'page.html'"), read as
// browsers read it; none when the content is no refresh or names no address. A content whose
// "url=" is cut short ("ur x") gives the text after the separator as well, which browsers that
// start again there read.
[[nodiscard]] QStringList refreshAddresses(QStringView content);

// A relative file name as a link: "./" in front when its first segment holds a ":", which
// would else read as a scheme ("a:b.mp3").
[[nodiscard]] QString relativeFileLink(QStringView name);

// The address a browser on this machine opens a station's file by: the file:/// URL of the
// place the path names here, its "%", "#" and blanks encoded; empty for a blank path.
[[nodiscard]] QString localFileUrl(QStringView windowsPath);

// A value for a part of an address after its "?" or "#": every character but the unreserved
// ones ("-", ".", "_", "~", letters and digits) percent-encoded as UTF-8.
[[nodiscard]] QString escapeUrlComponent(QStringView text);

} // namespace feed

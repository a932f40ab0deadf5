#pragma once

// The few character classes the page readers and escapes share, as HTML and CSS define them
// (ASCII only: both languages read other letters as plain text).

namespace feed {

// HTML's and CSS's blanks: space, tab, line feed, form feed, carriage return.
inline bool asciiBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

inline bool asciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

inline bool asciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

inline char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

} // namespace feed

// The languages a page holds inside its HTML, as PageScanner follows them: a script's strings,
// comments and regular expressions, a style's strings, comments and url(...) addresses; and the
// escape each place gives a value.
#include <QStringList>
#include <algorithm>

#include "feed/feed_file.h"
#include "feed/html_places.h"
#include "feed/page_characters.h"
#include "feed/page_escapes.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

// A "/" after this character starts a regular expression rather than a division.
bool regexAfter(char16_t last) {
    // Zero stands for nothing read yet, so a slash that opens a script starts a regular
    // expression. After "a" or ")" it divides, after "=" or "(" it does not.
    return last == 0 || QStringView(u"(,=:[!&|?{};+-*%<>~^").contains(QChar(last));
}

// A character of a CSS name: letters, digits, "-", "_" and every character beyond ASCII.
bool cssNameCharacter(char16_t c) {
    // The test sees one UTF-16 unit at a time, so both halves of a surrogate pair count as name
    // characters.
    return asciiLetter(c) || asciiDigit(c) || c == u'-' || c == u'_' || c >= 0x80;
}

// HTML's blanks percent-encoded, as a valid URI writes them: "%20" for the space.
QString encodeBlanks(QStringView text) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    QString out;
    out.reserve(text.size());
    for (const QChar q : text) {
        const char16_t c = q.unicode();
        if (asciiBlank(c)) {
            out += u'%';
            // The two halves of the byte index the digits: a line feed, 0x0A, gives 0 and then A,
            // so "%0A".
            out += QChar(kHex[c >> 4]);
            out += QChar(kHex[c & 0xF]);
        } else {
            out += q;
        }
    }
    return out;
}

// The digit's worth from 0 to 15, in either case, or -1 for any other character: "b" gives 11.
int hexDigit(char16_t c) {
    if (asciiDigit(c)) {
        return c - u'0';
    }
    const char16_t l = asciiLower(c);
    return l >= u'a' && l <= u'f' ? l - u'a' + 10 : -1;
}

} // namespace

WrittenValue writeValue(const Place& place, QStringView value) {
    // The joined text is checked, not the value alone, since a scheme may be split between them:
    // "java" before the value and "script:x" in it read as "javascript:x". A refused value has an
    // empty `read` too, so it adds nothing to the address.
    if ((place.kind == PlaceKind::Url || place.address == AddressKind::StyleUrl) &&
        !webAddress(place.addressBefore + value.toString())) {
        return {};
    }
    return escapeValue(place, value,
                       place.addressBefore.contains(u'?') || place.addressBefore.contains(u'#'));
}

WrittenValue escapeValue(const Place& place, QStringView value, bool pastQuery) {
    WrittenValue out;
    switch (place.kind) {
    case PlaceKind::Html:
        out.text = escapeHtmlEverywhere(value);
        break;
    case PlaceKind::JsString:
        out.text = escapeJsString(value);
        break;
    case PlaceKind::JsValue:
        out.text = jsStringLiteral(value);
        break;
    case PlaceKind::CssString:
        out.text = escapeCssString(value);
        break;
    case PlaceKind::CssToken:
        out.text = escapeCssToken(value);
        break;
    case PlaceKind::Url: {
        // After "?" or "#" the value is one part of the address; before, it is the address or
        // its path, as stored or as what it names is linked (a file's path or address).
        QString stored = pastQuery ? escapeUrlComponent(value) : linkedText(place.linked, value);
        // A blank ends an image list's candidate: in one, the value's blanks are encoded.
        if (place.address == AddressKind::List && !pastQuery) {
            stored = encodeBlanks(stored);
        }
        out.text = escapeHtmlEverywhere(stored);
        // `read` is taken before the HTML escape, because the browser undoes that escape when it
        // reads the attribute.
        out.read = stored;
        break;
    }
    case PlaceKind::Nowhere:
        return {};
    }
    // The place's own escape comes first and the wraps go around it, because a browser undoes them
    // from the outside in: for a script in an event attribute it decodes the HTML, then reads the
    // string.
    for (int i = 0; i < place.wraps; ++i) {
        out.text = escapeHtmlEverywhere(out.text);
    }
    // Every escape but the address's reads back as the value, less what XML forbids.
    if (place.address != AddressKind::None && place.kind != PlaceKind::Url) {
        out.read = dropForbidden(value);
    }
    return out;
}

QString linkedText(LinkedValue linked, QStringView value) {
    switch (linked) {
    case LinkedValue::PublishedFile:
        return uriText(value, UriKind::Name);
    case LinkedValue::FileAddress:
        return uriText(value, UriKind::File);
    case LinkedValue::LocalFile:
        return localFileUrl(value);
    case LinkedValue::Plain:
        break;
    }
    return dropForbidden(value);
}

QString placeValue(const Place& place, QStringView value) {
    return writeValue(place, value).text;
}

// Takes one character of a script. `m_jsLast` keeps the last character of the expression that is
// no blank, line end or comment, which is what decides how a later "/" is read.
void PageScanner::jsStep(char16_t c) {
    const bool lineEnd = c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
    switch (m_js) {
    case Js::Expression:
        if (c == u'"') {
            m_js = Js::DoubleQuoted;
        } else if (c == u'\'') {
            m_js = Js::SingleQuoted;
        } else if (c == u'`') {
            m_js = Js::Template;
        } else if (c == u'/') {
            m_js = Js::Slash;
            // Decided here, while `m_jsLast` is still the character before the slash: in "x = /a/"
            // that is "=", in "b / 2" it is "b".
            m_regexAllowed = regexAfter(m_jsLast);
        } else if (!asciiBlank(c) && !lineEnd) {
            m_jsLast = c;
        }
        return;
    case Js::Slash:
        if (c == u'/') {
            m_js = Js::LineComment;
        } else if (c == u'*') {
            m_js = Js::BlockComment;
            m_star = false;
        } else if (m_regexAllowed) {
            m_js = Js::Regex;
            m_escaped = false;
            // This character is already the first of the expression, so it is read again in the
            // new state: in "/[/]/" the "[" must open a class, and in "/\//" the backslash must
            // escape.
            jsStep(c);
        } else {
            m_js = Js::Expression;
            m_jsLast = u'/';
            // After a division the character may open something itself, as the quote in a/"b"
            // does.
            jsStep(c);
        }
        return;
    case Js::DoubleQuoted:
    case Js::SingleQuoted:
    case Js::Template: {
        const char16_t quote = m_js == Js::DoubleQuoted   ? u'"'
                               : m_js == Js::SingleQuoted ? u'\''
                                                          : u'`';
        if (m_escaped) {
            // Just one character is skipped after a backslash, whatever it is, so an escaped quote
            // or line end leaves the string open.
            m_escaped = false;
        } else if (c == u'\\') {
            m_escaped = true;
        } else if (c == quote || (lineEnd && m_js != Js::Template)) {
            m_js = Js::Expression;
            // A double quote stands for all three kinds of string: a value has ended, so a "/"
            // after it divides.
            m_jsLast = u'"';
        }
        return;
    }
    case Js::Regex:
    case Js::RegexClass:
        if (m_escaped) {
            m_escaped = false;
        } else if (c == u'\\') {
            m_escaped = true;
        } else if (lineEnd) {
            m_js = Js::Expression;
        } else if (m_js == Js::Regex && c == u'[') {
            // In a class a "/" is an ordinary character: "/[/]/" ends at its third slash, not its
            // second.
            m_js = Js::RegexClass;
        } else if (m_js == Js::RegexClass && c == u']') {
            m_js = Js::Regex;
        } else if (m_js == Js::Regex && c == u'/') {
            m_js = Js::Expression;
            // Any letter would do here: it makes a "/" after the finished expression a division.
            m_jsLast = u'x';
        }
        return;
    case Js::LineComment:
        if (lineEnd) {
            m_js = Js::Expression;
        }
        return;
    case Js::BlockComment:
        if (m_star && c == u'/') {
            m_js = Js::Expression;
        }
        m_star = c == u'*';
        return;
    }
}

// Clears what an earlier style or script may have left, such as an open parenthesis or a half-read
// escape. `m_cssCode` and `m_cssDigits` can stay, since each escape sets them when it starts.
void PageScanner::startStyle() {
    m_css = Css::Value;
    m_escaped = false;
    m_star = false;
    m_cssName.clear();
    m_nameByValue = false;
    m_cssEscaping = false;
    m_url.clear();
    m_urlQuote = 0;
    m_cssImport = false;
    m_cssNesting.clear();
}

// Returns true when the escape used up the character, false when the caller must still read it. In
// "\75 rl(" the digits give 0x75, "u", the blank is used up, and the name becomes "url".
bool PageScanner::cssEscape(char16_t c, QString& into) {
    // An escape is "\" and up to six hexadecimal digits, which one blank may end, or "\" and
    // the one character it stands for; "\" before a line end continues a string.
    if (!m_cssEscaping) {
        return false;
    }
    const int digit = hexDigit(c);
    if (digit >= 0 && m_cssDigits < 6) {
        m_cssCode = m_cssCode * 16 + static_cast<uint32_t>(digit);
        ++m_cssDigits;
        return true;
    }
    // A seventh digit also lands here: it ends the escape and is then read as an ordinary
    // character.
    m_cssEscaping = false;
    if (m_cssDigits == 0) {
        if (c != u'\n') {
            into += QChar(c);
        }
        return true;
    }
    // Zero, surrogates and numbers past the last code point become U+FFFD.
    const bool valid =
        m_cssCode != 0 && m_cssCode <= 0x10FFFF && (m_cssCode < 0xD800 || m_cssCode > 0xDFFF);
    const char32_t code = valid ? m_cssCode : 0xFFFD;
    into += QString::fromUcs4(&code, 1);
    return asciiBlank(c);
}

void PageScanner::openUrl() {
    m_cssImport = false;
    m_css = Css::UrlStart;
    m_url.clear();
    m_urlQuote = 0;
    // The "(" is still being read, so the address starts only after it.
    emitAfter({.kind = PageEdge::Kind::Open, .address = AddressKind::StyleUrl});
}

void PageScanner::closeUrl() {
    // The address may end in the middle of an escape, as when it is closed through closeOpenUrl. A
    // blank completes the escape, so its character still reaches `m_url`.
    if (m_cssEscaping && m_cssDigits > 0) {
        static_cast<void>(cssEscape(u' ', m_url));
    }
    m_cssEscaping = false;
    // The edge takes its copy of `m_url` before the address is cleared below.
    emitEdge({.kind = PageEdge::Kind::Close, .address = AddressKind::StyleUrl, .read = m_url});
    m_css = Css::Value;
    m_url.clear();
}

// For a style that stops inside an address. These five states are the ones between an Open edge
// and its Close, so in any other state the call does nothing.
void PageScanner::closeOpenUrl() {
    if (m_css == Css::UrlStart || m_css == Css::UrlBare || m_css == Css::UrlQuoted ||
        m_css == Css::UrlEnd || m_css == Css::StringAddress) {
        closeUrl();
    }
}

void PageScanner::cssStep(char16_t c) {
    const auto startEscape = [&] {
        m_cssEscaping = true;
        m_cssCode = 0;
        m_cssDigits = 0;
    };
    switch (m_css) {
    case Css::Value:
        // The name before "(" tells a url(...), escapes decoded; a value in it may make it one.
        if (cssEscape(c, m_cssName)) {
            return;
        }
        if (c == u'\\') {
            startEscape();
            return;
        }
        if (cssNameCharacter(c)) {
            m_cssName += QChar(c);
            m_cssImport = false;
            return;
        }
        if (c == u'@') {
            m_cssName = u"@"_s;
            m_nameByValue = false;
            return;
        }
        // A value inside the name counts as making it "url", since "u" and a value "rl" would.
        // This parenthesis is not put on `m_cssNesting`, because closeUrl takes the matching ")".
        if (c == u'(' && (m_nameByValue || m_cssName.compare(u"url"_s, Qt::CaseInsensitive) == 0)) {
            m_cssName.clear();
            m_nameByValue = false;
            openUrl();
            return;
        }
        {
            // An @import's address follows it, after blanks and comments; a value in the
            // at-rule's name may make it one.
            const bool atRule = m_cssName.startsWith(u'@');
            if (atRule &&
                (m_nameByValue || m_cssName.compare(u"@import"_s, Qt::CaseInsensitive) == 0)) {
                // Set by the character that ends the name, so in @import"a.css" the quote sees it
                // at once, in this same step.
                m_cssImport = true;
            }
            if (c == u'(') {
                const bool imageSet =
                    m_cssName.compare(u"image-set"_s, Qt::CaseInsensitive) == 0 ||
                    m_cssName.compare(u"-webkit-image-set"_s, Qt::CaseInsensitive) == 0;
                // One letter for each open parenthesis lets ")" return to the function around it.
                // In image-set(type("image/png")) the nesting is "i(", so that string is no
                // address; directly inside the image-set it would be.
                m_cssNesting += imageSet ? u'i' : u'(';
            } else if (c == u')' && !m_cssNesting.isEmpty()) {
                m_cssNesting.chop(1);
            }
        }
        m_cssName.clear();
        m_nameByValue = false;
        if (c == u'"' || c == u'\'') {
            // The strings of an image-set(...) are its images' addresses.
            const bool address =
                m_cssImport || (!m_cssNesting.isEmpty() && m_cssNesting.back() == u'i');
            // The first string uses up the import, so a later one in the same rule is not taken
            // for its address.
            m_cssImport = false;
            if (address) {
                m_css = Css::StringAddress;
                m_urlQuote = c;
                m_url.clear();
                emitAfter({.kind = PageEdge::Kind::Open, .address = AddressKind::StyleUrl});
            } else {
                m_css = c == u'"' ? Css::DoubleQuoted : Css::SingleQuoted;
                m_escaped = false;
            }
        } else if (c == u'/') {
            m_css = Css::Slash;
        } else if (!asciiBlank(c)) {
            // Blanks and slashes keep the import waiting, so a comment may stand before its
            // address; a ";" ends the wait.
            m_cssImport = false;
        }
        return;
    case Css::Slash:
        if (c == u'*') {
            m_css = Css::Comment;
            m_star = false;
        } else {
            m_css = Css::Value;
            // The state must change before this call, or the same character would come back here
            // without end.
            cssStep(c);
        }
        return;
    case Css::DoubleQuoted:
    case Css::SingleQuoted:
        if (m_escaped) {
            m_escaped = false;
        } else if (c == u'\\') {
            m_escaped = true;
        } else if (c == (m_css == Css::DoubleQuoted ? u'"' : u'\'') || c == u'\n') {
            m_css = Css::Value;
        }
        return;
    case Css::Comment:
        if (m_star && c == u'/') {
            m_css = Css::Value;
        }
        m_star = c == u'*';
        return;
    case Css::UrlStart:
        if (asciiBlank(c)) {
            return;
        }
        if (c == u'"' || c == u'\'') {
            m_urlQuote = c;
            m_css = Css::UrlQuoted;
        } else if (c == u')') {
            closeUrl();
        } else {
            m_css = Css::UrlBare;
            // This character belongs to the address, or starts an escape in it, so it is read
            // again there.
            cssStep(c);
        }
        return;
    case Css::UrlBare:
    case Css::UrlQuoted: {
        if (cssEscape(c, m_url)) {
            return;
        }
        const bool bare = m_css == Css::UrlBare;
        if (c == u'\\') {
            startEscape();
        } else if (bare && c == u')') {
            closeUrl();
        } else if (bare ? asciiBlank(c) : (c == m_urlQuote || c == u'\n')) {
            // The address text is complete, but its Close edge waits for ")". Between quotes a ")"
            // is part of the address.
            m_css = Css::UrlEnd;
        } else {
            m_url += QChar(c);
        }
        return;
    }
    case Css::UrlEnd:
        if (c == u')') {
            closeUrl();
        }
        return;
    case Css::StringAddress:
        if (cssEscape(c, m_url)) {
            return;
        }
        if (c == u'\\') {
            startEscape();
        } else if (c == m_urlQuote || c == u'\n') {
            // A string has no ")" to wait for, so its closing quote, or a line feed that breaks it
            // off, closes the address.
            closeUrl();
        } else {
            m_url += QChar(c);
        }
        return;
    }
}

} // namespace feed

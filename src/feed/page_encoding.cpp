#include "feed/page_encoding.h"

#include <QString>
#include <array>
#include <optional>
#include <utility>

#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

// The labels browsers read as Windows-1252, and those they read as UTF-8 (a page that declares
// UTF-16 is read as UTF-8 too: its bytes were already decoded to find the declaration).
constexpr std::array<QStringView, 17> kWindows1252Labels = {
    u"ansi_x3.4-1968",  u"ascii",      u"cp1252",     u"cp819",     u"csisolatin1",
    u"ibm819",          u"iso-8859-1", u"iso-ir-100", u"iso8859-1", u"iso88591",
    u"iso_8859-1",      u"l1",         u"latin1",     u"us-ascii",  u"windows-1252",
    u"iso_8859-1:1987", u"x-cp1252"};

bool prescanSpace(QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

bool prescanLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QChar prescanLower(QChar c) {
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 0x20) : c;
}

// The text at `at` starts with `ascii` (lower case), case ignored.
bool startsAtAscii(QStringView text, qsizetype at, QStringView ascii) {
    if (at + ascii.size() > text.size()) {
        return false;
    }
    for (qsizetype k = 0; k < ascii.size(); ++k) {
        if (prescanLower(text[at + k]) != ascii[k]) {
            return false;
        }
    }
    return true;
}

struct Attribute {
    QString name;
    QString value;
};

// One attribute of a tag as the encoding prescan reads it, from `at`; none at the tag's end
// (`at` then stands at its ">") or the text's.
std::optional<Attribute> nextAttribute(QStringView text, qsizetype& at) {
    const qsizetype n = text.size();
    while (at < n && (prescanSpace(text[at]) || text[at] == u'/')) {
        ++at;
    }
    if (at >= n || text[at] == u'>') {
        return std::nullopt;
    }
    Attribute a;
    for (;; ++at) {
        if (at >= n) {
            return std::nullopt;
        }
        const QChar c = text[at];
        if (c == u'=' && !a.name.isEmpty()) {
            ++at;
            break;
        }
        if (prescanSpace(c)) {
            while (at < n && prescanSpace(text[at])) {
                ++at;
            }
            if (at >= n || text[at] != u'=') {
                return a;
            }
            ++at;
            break;
        }
        if (c == u'/' || c == u'>') {
            return a;
        }
        a.name += prescanLower(c);
    }
    while (at < n && prescanSpace(text[at])) {
        ++at;
    }
    if (at >= n) {
        return std::nullopt;
    }
    if (text[at] == u'"' || text[at] == u'\'') {
        const QChar quote = text[at++];
        for (; at < n && text[at] != quote; ++at) {
            a.value += prescanLower(text[at]);
        }
        if (at >= n) {
            return std::nullopt;
        }
        ++at;
        return a;
    }
    if (text[at] == u'>') {
        return a;
    }
    for (; at < n && !prescanSpace(text[at]) && text[at] != u'>'; ++at) {
        a.value += prescanLower(text[at]);
    }
    return a;
}

// The charset a meta element's content names ("text/html; charset=iso-8859-1"), if any.
std::optional<QString> charsetOfContent(QStringView content) {
    qsizetype at = 0;
    for (;;) {
        at = content.indexOf(u"charset", at, Qt::CaseInsensitive);
        if (at < 0) {
            return std::nullopt;
        }
        at += 7;
        while (at < content.size() && prescanSpace(content[at])) {
            ++at;
        }
        if (at < content.size() && content[at] == u'=') {
            break;
        }
    }
    ++at;
    while (at < content.size() && prescanSpace(content[at])) {
        ++at;
    }
    if (at >= content.size()) {
        return std::nullopt;
    }
    if (content[at] == u'"' || content[at] == u'\'') {
        const qsizetype end = content.indexOf(content[at], at + 1);
        if (end < 0) {
            return std::nullopt;
        }
        return content.mid(at + 1, end - at - 1).toString();
    }
    qsizetype end = at;
    while (end < content.size() && !prescanSpace(content[end]) && content[end] != u';') {
        ++end;
    }
    return end > at ? std::optional<QString>(content.mid(at, end - at).toString()) : std::nullopt;
}

// The charset a meta element declares from `at` (after "<meta"), if it declares one; `at` ends
// at the tag's end.
std::optional<QString> metaCharset(QStringView text, qsizetype& at) {
    QStringList seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    std::optional<QString> charset;
    while (const std::optional<Attribute> a = nextAttribute(text, at)) {
        if (seen.contains(a->name)) {
            continue;
        }
        seen << a->name;
        if (a->name == u"http-equiv"_s) {
            gotPragma = gotPragma || a->value == u"content-type"_s;
        } else if (a->name == u"content"_s && !charset) {
            charset = charsetOfContent(a->value);
            if (charset) {
                needPragma = true;
            }
        } else if (a->name == u"charset"_s) {
            charset = a->value;
            needPragma = false;
        }
    }
    if (!needPragma || (*needPragma && !gotPragma)) {
        return std::nullopt;
    }
    return charset;
}

PageEncoding encodingOfLabel(const QString& label) {
    const QString l = label.trimmed();
    for (QStringView known : kWindows1252Labels) {
        if (l == known) {
            return PageEncoding::Windows1252;
        }
    }
    return PageEncoding::Utf8;
}

// Where a character is written: what reads it back decodes references, a script's "\u"
// escapes, or a style's "\" escapes.
enum class RawText : uint8_t { None, Script, Style };

// The element of raw text whose name stands at `at` ("script" after "<" or "</"), if any.
RawText rawTextAt(QStringView text, qsizetype at) {
    for (const auto& [name, kind] : {std::pair{QStringView(u"script"), RawText::Script},
                                     std::pair{QStringView(u"style"), RawText::Style}}) {
        const qsizetype end = at + name.size();
        if (startsAtAscii(text, at, name) && (end >= text.size() || prescanSpace(text[end]) ||
                                              text[end] == u'/' || text[end] == u'>')) {
            return kind;
        }
    }
    return RawText::None;
}

void putHex(QByteArray& out, uint32_t value, int digits) {
    out += QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

// One character (a pair whole) that Windows-1252 has no byte for, as its place reads it back.
void putBeyond(QByteArray& out, QStringView character, RawText raw) {
    const uint32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                                : character[0].unicode();
    switch (raw) {
    case RawText::Script:
        for (const QChar unit : character) {
            out += "\\u";
            putHex(out, unit.unicode(), 4);
        }
        break;
    case RawText::Style:
        out += '\\';
        putHex(out, code, 6);
        break;
    case RawText::None:
        out += "&#" + QByteArray::number(code) + ';';
        break;
    }
}

} // namespace

PageEncoding declaredEncoding(const QStringList& lines) {
    const QString page = lines.join(u'\n');
    const QStringView text(page);
    const qsizetype n = text.size();
    qsizetype at = 0;
    while (at < n) {
        if (text[at] != u'<') {
            ++at;
            continue;
        }
        if (startsAtAscii(text, at, u"<!--")) {
            const qsizetype end = text.indexOf(u"-->", at + 2);
            if (end < 0) {
                break;
            }
            at = end + 3;
        } else if (startsAtAscii(text, at, u"<meta") && at + 5 < n &&
                   (prescanSpace(text[at + 5]) || text[at + 5] == u'/')) {
            at += 5;
            if (const std::optional<QString> charset = metaCharset(text, at)) {
                return encodingOfLabel(*charset);
            }
        } else if ((at + 1 < n && prescanLetter(text[at + 1])) ||
                   (at + 2 < n && text[at + 1] == u'/' && prescanLetter(text[at + 2]))) {
            while (at < n && !prescanSpace(text[at]) && text[at] != u'>') {
                ++at;
            }
            while (nextAttribute(text, at)) {
            }
            ++at;
        } else if (at + 1 < n &&
                   (text[at + 1] == u'!' || text[at + 1] == u'/' || text[at + 1] == u'?')) {
            const qsizetype end = text.indexOf(u'>', at);
            if (end < 0) {
                break;
            }
            at = end + 1;
        } else {
            ++at;
        }
    }
    return PageEncoding::Utf8;
}

QByteArray windows1252Page(const QStringList& lines) {
    const QString page = lines.isEmpty() ? QString() : lines.join(u"\r\n"_s) + u"\r\n"_s;
    const QStringView text(page);
    QByteArray out;
    out.reserve(page.size() + page.size() / 16);
    // Writes the character at `at` (a pair whole) as read back in `raw`; gives the last
    // position written.
    const auto put = [&](qsizetype at, RawText raw) {
        const QChar c = text[at];
        const char byte = platform::win::toAnsiChar(c);
        if (byte != '?' || c == u'?') {
            out += byte;
        } else if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            putBeyond(out, text.mid(at, 2), raw);
            return at + 1;
        } else {
            putBeyond(out, text.mid(at, 1), raw);
        }
        return at;
    };
    RawText raw = RawText::None;
    // A script's or style's start tag, up to its ">": its attributes read references.
    RawText opening = RawText::None;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (raw == RawText::None && opening == RawText::None && c == u'<') {
            if (startsAtAscii(text, at, u"<!--")) {
                // A comment is never read back: it goes as text does.
                const qsizetype end = text.indexOf(u"-->", at + 2);
                const qsizetype stop = end < 0 ? text.size() : end + 3;
                while (at < stop) {
                    at = put(at, RawText::None) + 1;
                }
                --at;
                continue;
            }
            opening = rawTextAt(text, at + 1);
        } else if (opening != RawText::None && c == u'>') {
            raw = opening;
            opening = RawText::None;
        } else if (raw != RawText::None && c == u'<' && at + 1 < text.size() &&
                   text[at + 1] == u'/' && rawTextAt(text, at + 2) == raw) {
            raw = RawText::None;
        }
        at = put(at, raw);
    }
    return out;
}

} // namespace feed

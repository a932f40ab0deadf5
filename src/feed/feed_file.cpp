#include "feed/feed_file.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include "platform/win/paths.h"
#include "platform/win/whole_file.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

bool allowed(char32_t c) {
    if (c < 0x20) {
        return c == 0x09 || c == 0x0A || c == 0x0D;
    }
    return (c < 0xD800 || c > 0xDFFF) && c != 0xFFFE && c != 0xFFFF;
}

// A vertical tab or a form feed parts words as a line end does; XML cannot hold it, and
// dropping it would glue the words: it is written as a blank.
bool partsWords(char16_t c) {
    return c == 0x0B || c == 0x0C;
}

// Calls `put` with every character of the text that XML allows, pairs kept whole, and a blank
// for a character that parts words.
template <typename Put> void forEachAllowed(QStringView text, Put&& put) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            put(text.mid(i, 2));
            ++i;
        } else if (allowed(c.unicode())) {
            put(text.mid(i, 1));
        } else if (partsWords(c.unicode())) {
            put(u" ");
        }
    }
}

} // namespace

QString escapeXml(QStringView text) {
    QString out;
    out.reserve(text.size() + 16);
    forEachAllowed(text, [&](QStringView piece) {
        switch (piece.front().unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out += piece;
        }
    });
    return out;
}

QString escapeHtml(QStringView text) {
    QString out = escapeXml(text);
    out.replace(u'\'', u"&#39;"_s);
    return out;
}

QString escapeHtmlEverywhere(QStringView text) {
    // At most 8 characters per character ("&#65535;"), written in place.
    QString out(text.size() * 8, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    char16_t* const start = to;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = partsWords(text[i].unicode()) ? u' ' : text[i].unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            *to++ = c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            *to++ = c;
            *to++ = text[++i].unicode();
        } else if (!allowed(c)) {
            continue;
        } else if (c >= 0x80 && c != 0x2028 && c != 0x2029) {
            *to++ = c;
        } else {
            char16_t digits[5];
            int n = 0;
            for (unsigned v = c; v != 0 || n == 0; v /= 10) {
                digits[n++] = static_cast<char16_t>(u'0' + v % 10);
            }
            *to++ = u'&';
            *to++ = u'#';
            while (n > 0) {
                *to++ = digits[--n];
            }
            *to++ = u';';
        }
    }
    out.truncate(to - start);
    return out;
}

namespace {

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The ASCII characters a URI's path, query and fragment hold as they are: unreserved,
// sub-delimiters, ":", "@", "/" and "?".
constexpr std::array<bool, 128> kUriCharacters = [] {
    std::array<bool, 128> table{};
    for (char16_t c = 0; c < 128; ++c) {
        table[c] = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    }
    for (const char16_t c : std::u16string_view(u"-._~:/?@!$&'()*+,;=")) {
        table[c] = true;
    }
    return table;
}();

bool uriCharacter(char16_t c) {
    return c < 128 && kUriCharacters[c];
}

bool encodedByte(QStringView text, qsizetype i) {
    return text[i] == u'%' && i + 2 < text.size() && isHexDigit(text[i + 1]) &&
           isHexDigit(text[i + 2]);
}

// The end of the authority of an address that has one ("scheme://" or "//" first), else -1;
// `from` gets where it begins.
qsizetype authorityEnd(QStringView text, UriKind kind, qsizetype& from) {
    qsizetype i = 0;
    if (!text.isEmpty() && text[0].isLetter() && text[0].unicode() < 0x80) {
        while (
            i < text.size() && text[i].unicode() < 0x80 &&
            (text[i].isLetterOrNumber() || text[i] == u'+' || text[i] == u'-' || text[i] == u'.')) {
            ++i;
        }
        if (i == text.size() || text[i] != u':') {
            return -1;
        }
        ++i;
    }
    if (!text.mid(i).startsWith(u"//")) {
        return -1;
    }
    from = i + 2;
    qsizetype end = from;
    const QStringView stops = kind == UriKind::Page ? u"/?#" : kind == UriKind::File ? u"/?" : u"/";
    while (end < text.size() && !stops.contains(text[end])) {
        ++end;
    }
    return end;
}

void percentEncode(QString& out, QStringView piece) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    for (const char byte : piece.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        out += u'%';
        out += QChar(kHex[b >> 4]);
        out += QChar(kHex[b & 0x0F]);
    }
}

// How an address's characters read: whether its first "#" may still start the fragment (false
// once it has), and whether it is a path of names, where "%" and "?" are characters too.
struct UriReading {
    bool fragmentFree = false;
    bool names = false;
};

// Appends `text`, percent-encoding what a URI does not hold there; `alsoKept` says which other
// ASCII characters stay (the brackets of an IPv6 host).
void appendEncoded(QString& out, QStringView text, QStringView alsoKept, UriReading& reading) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!reading.names && encodedByte(text, i)) {
            out += c;
        } else if (c == u'#' && reading.fragmentFree) {
            out += c;
            reading.fragmentFree = false;
        } else if (c.unicode() < 0x80 && c != u'%' && c != u'#' && !(reading.names && c == u'?') &&
                   (uriCharacter(c.unicode()) || alsoKept.contains(c))) {
            out += c;
        } else {
            const qsizetype n = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            percentEncode(out, text.mid(i, n));
            i += n - 1;
        }
    }
}

// The authority with its host in ASCII form when it has letters beyond ASCII; the brackets of
// an IPv6 host kept.
void appendAuthority(QString& out, QStringView authority, bool names) {
    const qsizetype at = authority.lastIndexOf(u'@');
    const QStringView user = authority.left(at + 1);
    QStringView host = authority.mid(at + 1);
    QStringView port;
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon >= 0 && colon > host.lastIndexOf(u']')) {
        port = host.mid(colon);
        host = host.left(colon);
    }
    UriReading reading{.fragmentFree = false, .names = names};
    appendEncoded(out, user, {}, reading);
    const bool beyondAscii =
        std::any_of(host.begin(), host.end(), [](QChar c) { return c.unicode() >= 0x80; });
    const QByteArray ace = beyondAscii ? QUrl::toAce(host.toString()) : QByteArray();
    if (!ace.isEmpty()) {
        out += QString::fromLatin1(ace);
    } else {
        const bool literal = host.startsWith(u'[') && host.endsWith(u']');
        appendEncoded(out, host, literal ? u"[]" : u"", reading);
    }
    appendEncoded(out, port, {}, reading);
}

// True when the address is a valid URI as it stands and needs no host conversion.
bool validAsItStands(QStringView address, UriKind kind) {
    bool fragmentFree = kind == UriKind::Page;
    const bool names = kind == UriKind::Name;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const char16_t c = address[i].unicode();
        if (c == u'#' && fragmentFree) {
            fragmentFree = false;
        } else if (c == u'%' ? names || !encodedByte(address, i)
                             : c >= 0x80 || !uriCharacter(c) || (names && c == u'?')) {
            return false;
        }
    }
    return true;
}

} // namespace

QString uriText(QStringView address, UriKind kind) {
    // Most stored addresses are valid already: one look, one copy.
    if (validAsItStands(address, kind)) {
        return address.toString();
    }
    const QString text = dropForbidden(address);
    const QStringView view(text);
    QString out;
    out.reserve(text.size() + 8);
    qsizetype from = 0;
    const qsizetype end = authorityEnd(view, kind, from);
    UriReading reading{.fragmentFree = kind == UriKind::Page, .names = kind == UriKind::Name};
    if (end >= 0) {
        out += view.left(from);
        appendAuthority(out, view.mid(from, end - from), reading.names);
        appendEncoded(out, view.mid(end), {}, reading);
    } else {
        appendEncoded(out, view, {}, reading);
    }
    return out;
}

bool readsAsDate(QStringView yyyymmdd) {
    if (yyyymmdd.size() < 8) {
        return false;
    }
    for (qsizetype i = 0; i < 8; ++i) {
        if (!yyyymmdd[i].isDigit() || yyyymmdd[i].unicode() > u'9') {
            return false;
        }
    }
    return QDate(yyyymmdd.mid(0, 4).toInt(), yyyymmdd.mid(4, 2).toInt(), yyyymmdd.mid(6, 2).toInt())
        .isValid();
}

QString dropForbidden(QStringView text) {
    QString out;
    out.reserve(text.size());
    forEachAllowed(text, [&](QStringView piece) { out += piece; });
    return out;
}

QString feedLetters(QStringView text) {
    QString out = dropForbidden(text);
    // Feeds show an apostrophe as the acute accent (U+00B4) and "Ä" without its umlaut.
    out.replace(u'\'', u'´');
    out.replace(u'Ä', u'A');
    return out;
}

QString feedText(QStringView text) {
    return escapeXml(feedLetters(text));
}

QByteArray FeedFile::bytes() const {
    if (m_encoding == PageEncoding::Windows1252) {
        return windows1252Page(m_lines);
    }
    QByteArray out;
    for (const QString& line : m_lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

platform::Result<void> FeedFile::commit(const QString& windowsPath) const {
    const QString native = platform::win::toNativePath(windowsPath.trimmed());
    if (!QFileInfo(native).dir().exists()) {
        return common::Error(common::err::PathNotFound,
                             common::descriptionOf(common::err::PathNotFound) + u": "_s +
                                 windowsPath.trimmed(),
                             u"FeedFile"_s);
    }
    if (const auto failure = platform::win::commitWholeFile(native, bytes())) {
        const bool refused = failure->errorNumber == EACCES || failure->errorNumber == EPERM ||
                             failure->errorNumber == EROFS;
        return common::Error(refused ? common::err::PathFileAccessError
                                     : common::err::DeviceIoError,
                             windowsPath.trimmed() + u": "_s + failure->cause, u"FeedFile"_s);
    }
    return {};
}

} // namespace feed

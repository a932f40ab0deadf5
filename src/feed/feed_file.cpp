#include "feed/feed_file.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <cerrno>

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

// Calls `put` with every character of the text that XML allows, pairs kept whole.
template <typename Put> void forEachAllowed(QStringView text, Put&& put) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            put(text.mid(i, 2));
            ++i;
        } else if (allowed(c.unicode())) {
            put(text.mid(i, 1));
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

namespace {

bool hexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The ASCII characters a URI holds as they are: unreserved, reserved ("#" apart) and "%".
bool uriCharacter(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
        return true;
    }
    return QStringView(u"-._~:/?[]@!$&'()*+,;=").contains(QChar(c));
}

} // namespace

QString uriText(QStringView address) {
    // Most stored addresses are valid already: one look, one copy.
    bool isValid = true;
    for (qsizetype i = 0; i < address.size() && isValid; ++i) {
        const char16_t c = address[i].unicode();
        isValid = c < 0x80 && c != u'%' ? uriCharacter(c)
                                        : c == u'%' && i + 2 < address.size() &&
                                              hexDigit(address[i + 1]) && hexDigit(address[i + 2]);
    }
    if (isValid) {
        return address.toString();
    }
    const QString text = dropForbidden(address);
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%' && i + 2 < text.size() && hexDigit(text[i + 1]) && hexDigit(text[i + 2])) {
            out += c;
        } else if (c.unicode() < 0x80 && c != u'%' && uriCharacter(c.unicode())) {
            out += c;
        } else {
            const qsizetype n = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            for (const char byte : text.mid(i, n).toUtf8()) {
                const auto b = static_cast<unsigned char>(byte);
                out += u'%';
                out += QChar(kHex[b >> 4]);
                out += QChar(kHex[b & 0x0F]);
            }
            i += n - 1;
        }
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

#include "feed/feed_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/win/paths.h"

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

QByteArray FeedFile::bytes() const {
    QByteArray out;
    for (const QString& line : m_lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

std::optional<common::Error> FeedFile::commit(const QString& windowsPath) const {
    const QString native = platform::win::toNativePath(windowsPath.trimmed());
    if (!QFileInfo(native).dir().exists()) {
        return common::Error{common::err::PathNotFound, u"FeedFile"_s,
                             common::descriptionOf(common::err::PathNotFound) + u": "_s +
                                 windowsPath.trimmed()};
    }
    QSaveFile file(native);
    if (!file.open(QIODevice::WriteOnly)) {
        return common::Error{common::err::PathFileAccessError, u"FeedFile"_s,
                             windowsPath.trimmed() + u": "_s + file.errorString()};
    }
    const QByteArray data = bytes();
    if (file.write(data) != data.size() || !file.commit()) {
        return common::Error{common::err::DeviceIoError, u"FeedFile"_s,
                             windowsPath.trimmed() + u": "_s + file.errorString()};
    }
    return std::nullopt;
}

} // namespace feed

/*
 * Converts a value into the form that one kind of place in a page reads back: a script string, a
 * CSS string or token, an address component, a link or a file URL. The string, token and component
 * escapes first drop the characters XML forbids, then work through what is left, and keep nothing
 * between calls. The rest reads addresses: webAddress gives a whole text to the same SchemeReader
 * that PageWriter feeds bit by bit, and refreshAddresses picks out of a refresh's content the
 * addresses PageWriter then checks with webAddress.
 */
#include "feed/page_escapes.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include "common/vb_text.h"
#include "feed/feed_file.h"
#include "feed/page_addresses.h"
#include "feed/page_characters.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

bool asciiLetterOrDigit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

constexpr char16_t kHex[] = u"0123456789ABCDEF";

// "\" and the code in hexadecimal without leading zeros, then the space that ends the escape.
void appendCssEscape(QString& out, char16_t c) {
    out += u'\\';
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const int digit = (c >> shift) & 0xF;
        // Leading zeros are skipped, later ones kept: ";" (0x003B) gives "\3B " and a blank
        // (0x0020) gives "\20 ". The last digit is written even when it is zero, so an escape has
        // at least one.
        if (digit != 0 || started || shift == 0) {
            out += QChar(kHex[digit]);
            started = true;
        }
    }
    // Without the space, a following "a" would be read as a third digit of "\3B".
    out += u' ';
}

// Calls `put` with each character the text keeps once the characters XML forbids are dropped:
// a pair of surrogates as one piece.
template <typename Put> void forEachKept(QStringView text, Put&& put) {
    // The pieces are views into this copy, so `put` must not keep them after it returns. Its
    // second argument is true for the first character that remains, even if forbidden ones stood
    // before it.
    const QString kept = dropForbidden(text);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept[i].isHighSurrogate() && i + 1 < kept.size()) {
            put(QStringView(kept).mid(i, 2), i == 0);
            ++i;
        } else {
            put(QStringView(kept).mid(i, 1), i == 0);
        }
    }
}

} // namespace

QString escapeJsString(QStringView text) {
    QString out;
    out.reserve(text.size() + 16);
    forEachKept(text, [&](QStringView piece, bool) {
        const char16_t c = piece.front().unicode();
        if (piece.size() == 1 &&
            ((c < 0x80 && !asciiLetterOrDigit(c) && c != u' ') || c == 0x2028 || c == 0x2029)) {
            out += u"\\u"_s;
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += QChar(kHex[(c >> shift) & 0xF]);
            }
        } else {
            out += piece;
        }
    });
    return out;
}

QString jsStringLiteral(QStringView text) {
    return u'"' + escapeJsString(text) + u'"';
}

QString escapeCssString(QStringView text) {
    QString out;
    out.reserve(text.size() + 16);
    forEachKept(text, [&](QStringView piece, bool) {
        const char16_t c = piece.front().unicode();
        if (piece.size() == 1 && c < 0x80 && !asciiLetterOrDigit(c)) {
            appendCssEscape(out, c);
        } else {
            out += piece;
        }
    });
    return out;
}

QString escapeCssToken(QStringView text) {
    QString out;
    out.reserve(text.size() + 16);
    char16_t previous = 0;
    forEachKept(text, [&](QStringView piece, bool first) {
        const char16_t c = piece.front().unicode();
        // "1.5" and "50%" stay as they are, while in ".5" the dot has no digit before it and
        // becomes "\2E ".
        const bool kept = piece.size() > 1 || c >= 0x80 || asciiLetterOrDigit(c) || c == u'-' ||
                          c == u'_' || (c == u'#' && first) ||
                          ((c == u'.' || c == u'%') && asciiDigit(previous));
        if (kept) {
            out += piece;
        } else {
            appendCssEscape(out, c);
        }
        // This is the value's own character, not the last one written, so the digits of an escape
        // never count as a number before "." or "%".
        previous = c;
    });
    return out;
}

bool webAddress(QStringView address) {
    SchemeReader reader;
    reader.add(address);
    return reader.web();
}

QStringList refreshAddresses(QStringView content) {
    // The steps browsers take to read a refresh: a time, a separator, "url=" and a quote, each
    // but the time optional.
    const qsizetype n = content.size();
    qsizetype i = 0;
    const auto is = [&](char16_t c) { return i < n && content[i].unicode() == c; };
    const auto skipBlanks = [&] {
        while (i < n && asciiBlank(content[i].unicode())) {
            ++i;
        }
    };
    skipBlanks();
    const qsizetype timeStart = i;
    while (i < n && asciiDigit(content[i].unicode())) {
        ++i;
    }
    // A time may start with its dot, as in ".5;a.html"; with neither digit nor dot the content is
    // no refresh.
    if (i == timeStart && !is(u'.')) {
        return {};
    }
    while (i < n && (asciiDigit(content[i].unicode()) || is(u'.'))) {
        ++i;
    }
    if (i < n) {
        // "30x" ends here: a time must be followed by a separator or a blank.
        if (!is(u';') && !is(u',') && !asciiBlank(content[i].unicode())) {
            return {};
        }
        skipBlanks();
        // One separator at most is taken, so in "0;;a" the address is ";a".
        if (is(u';') || is(u',')) {
            ++i;
        }
        skipBlanks();
    }
    if (i >= n) {
        return {};
    }
    const qsizetype urlStart = i;
    const auto letter = [&](char16_t c) {
        if (i < n && content[i].toLower().unicode() == c) {
            ++i;
            return true;
        }
        return false;
    };
    // A letter that does not match is passed over all the same, as the reading rule says;
    // browsers that start again from the separator then read the whole rest.
    bool named = false;
    // Matching stops at the first letter that differs, but the letters matched before it stay
    // consumed: "uploads/a.html" leaves `i` at "ploads/a.html".
    if (letter(u'u') && letter(u'r') && letter(u'l')) {
        skipBlanks();
        named = is(u'=');
        if (named) {
            ++i;
            skipBlanks();
        }
    }
    const auto from = [&](qsizetype start) {
        QStringView rest = content.mid(start);
        if (!rest.isEmpty() && (rest.front() == u'\'' || rest.front() == u'"')) {
            const QChar quote = rest.front();
            rest = rest.mid(1);
            const qsizetype end = rest.indexOf(quote);
            // A quote that is never closed lets the address run to the end of the content.
            rest = end >= 0 ? rest.left(end) : rest;
        }
        return rest.toString();
    };
    // The reading from `i` must stay first: PageWriter::refreshLinks works out where the address
    // starts from the length of the front entry.
    QStringList out{from(i)};
    if (!named && i != urlStart) {
        out << from(urlStart);
    }
    return out;
}

QString relativeFileLink(QStringView name) {
    qsizetype i = 0;
    // Only a ":" in the first segment matters: "dir/a:b.mp3" stops at the "/" and is returned
    // unchanged.
    while (i < name.size() && name[i] != u'/' && name[i] != u'?' && name[i] != u'#' &&
           name[i] != u':') {
        ++i;
    }
    return i < name.size() && name[i] == u':' ? u"./"_s + name.toString() : name.toString();
}

QString escapeUrlComponent(QStringView text) {
    const QByteArray bytes = dropForbidden(text).toUtf8();
    // At most three characters a byte, written in place.
    QString out(bytes.size() * 3, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    char16_t* const start = to;
    for (const char byte : bytes) {
        // Where char is signed, a byte such as 0xC3 would be negative and give a wrong index into
        // kHex.
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80 && (asciiLetterOrDigit(b) || b == '-' || b == '.' || b == '_' || b == '~')) {
            *to++ = b;
        } else {
            *to++ = u'%';
            *to++ = kHex[b >> 4];
            *to++ = kHex[b & 0xF];
        }
    }
    // Cuts off the part never written: "a b" reserves nine characters and fills five, "a%20b".
    out.truncate(to - start);
    return out;
}

QString localFileUrl(QStringView windowsPath) {
    const QString path = common::trimBlanks(windowsPath.toString());
    if (path.isEmpty()) {
        return {};
    }
    // fromLocalFile takes the path as plain text, so a "%41" in a file name comes out as "%2541"
    // and still names that file.
    return QUrl::fromLocalFile(platform::win::toNativePath(path)).toString(QUrl::FullyEncoded);
}

} // namespace feed

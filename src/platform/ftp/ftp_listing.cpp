/*
 * Turns one raw LIST line into an entry by splitting it at blanks and testing the Unix form first,
 * then the DOS form. The splitter yields byte offsets instead of texts, because names and dates
 * are cut from the original line with their inner blanks intact. The tests work on bytes, and text
 * is decoded only once a form has matched; a line that fits neither gives no entry.
 */
#include "platform/ftp/ftp_listing.h"

#include <QList>

#include "platform/ftp/ftp_names.h"

namespace platform::ftp {

namespace {

// Byte offsets into the line, end exclusive.
struct Field {
    qsizetype start;
    qsizetype end;
};

// The blank-separated fields of a line, up to `count`; the rest of the line starts after them.
QList<Field> fieldsOf(const QByteArray& line, int count) {
    QList<Field> fields;
    qsizetype i = 0;
    while (fields.size() < count) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        const qsizetype start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        fields.append({start, i});
    }
    return fields;
}

QByteArray textOf(const QByteArray& line, Field f) {
    return line.mid(f.start, f.end - f.start);
}

// The name after the last field: one separating blank dropped, so that a name's own leading
// blanks stay. A tab is a separator of its own and goes too.
QByteArray restAfter(const QByteArray& line, Field last) {
    const qsizetype i = last.end;
    return i < line.size() && (line[i] == ' ' || line[i] == '\t') ? line.mid(i + 1) : line.mid(i);
}

// The name after a DOS folder's "<DIR>" column, which the server pads with blanks.
QByteArray restAfterPadding(const QByteArray& line, Field last) {
    qsizetype i = last.end;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    return line.mid(i);
}

// Text that is not a whole number, is negative or exceeds a signed 64-bit value gives none, which
// makes the caller reject the line.
std::optional<qint64> sizeOf(const QByteArray& text) {
    bool ok = false;
    const qint64 size = text.toLongLong(&ok);
    return ok && size >= 0 ? std::optional<qint64>(size) : std::nullopt;
}

std::optional<FtpEntry> unixEntry(const QByteArray& line) {
    const QList<Field> f = fieldsOf(line, 8);
    // A blank line has no first field; the empty default then gives an empty mode, which the
    // length test stops before mode[0] is read.
    const QByteArray mode = textOf(line, f.value(0, {0, 0}));
    if (f.size() < 8 || mode.size() < 10 || !QByteArray("-dlcbps").contains(mode[0])) {
        return std::nullopt;
    }
    const std::optional<qint64> size = sizeOf(textOf(line, f[4]));
    QByteArray name = restAfter(line, f[7]);
    if (!size || name.isEmpty()) {
        return std::nullopt;
    }
    FtpEntry e;
    // The octal digits of a Unix mode become hex digits: "-rw-r--r--" gives 0x400 + 0x200 + 0x40 +
    // 4 = 0x644. Any letter sets its bit, so an "s" or "t" in an execute place counts as execute.
    static constexpr int kBits[9] = {0x400, 0x200, 0x100, 0x40, 0x20, 0x10, 4, 2, 1};
    for (int i = 0; i < 9; ++i) {
        if (mode[i + 1] != '-') {
            e.attributes |= kBits[i];
        }
    }
    if (mode[0] == 'l') {
        e.attributes |= kAttributeLink;
        const qsizetype arrow = name.indexOf(" -> ");
        // A link's name ends before its target: "a -> b" becomes "a".
        if (arrow > 0) {
            name.truncate(arrow);
        }
    }
    e.isFolder = mode[0] == 'd';
    e.name = decodeServerText(name);
    e.size = *size;
    e.owner = decodeServerText(textOf(line, f[2]));
    e.group = decodeServerText(textOf(line, f[3]));
    e.date = QString::fromLatin1(line.mid(f[5].start, f[7].end - f[5].start));
    return e;
}

std::optional<FtpEntry> dosEntry(const QByteArray& line) {
    const QList<Field> f = fieldsOf(line, 3);
    if (f.size() < 3) {
        return std::nullopt;
    }
    const QByteArray day = textOf(line, f[0]);
    const QByteArray time = textOf(line, f[1]);
    if (day.size() < 8 || day[2] != '-' || !(time.endsWith("AM") || time.endsWith("PM"))) {
        return std::nullopt;
    }
    const QByteArray third = textOf(line, f[2]);
    FtpEntry e;
    if (third == "<DIR>") {
        e.isFolder = true;
    } else if (const std::optional<qint64> size = sizeOf(third)) {
        e.size = *size;
    } else {
        return std::nullopt;
    }
    // A file's extra leading blanks belong to its name, but a folder's cannot be told from the
    // padding and are dropped.
    const QByteArray name = e.isFolder ? restAfterPadding(line, f[2]) : restAfter(line, f[2]);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    e.name = decodeServerText(name);
    e.date = QString::fromLatin1(line.mid(f[0].start, f[1].end - f[0].start));
    return e;
}

} // namespace

std::optional<FtpEntry> parseListingLine(const QByteArray& line) {
    QByteArray text = line;
    while (text.endsWith('\r') || text.endsWith('\n')) {
        text.chop(1);
    }
    std::optional<FtpEntry> entry = unixEntry(text);
    if (!entry) {
        entry = dosEntry(text);
    }
    // The folder itself and its parent are not handed back as entries.
    if (entry && (entry->name == u"." || entry->name == u"..")) {
        return std::nullopt;
    }
    return entry;
}

} // namespace platform::ftp

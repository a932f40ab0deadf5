#include "platform/tags/tag_component.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unknownframe.h>
#include <taglib/urllinkframe.h>
#include <unistd.h>

#include "platform/controls/control_error.h"
#include "platform/tags/id3_frames.h"
#include "platform/tags/tag_file_writes.h"
#include "platform/tags/tag_journal.h"
#include "platform/tags/v22_frames_misread.h"
#include "platform/win/paths.h"

namespace platform::tags {

namespace {

using platform::controls::ControlError;

constexpr int32_t kFileNotFound = 53;
constexpr int32_t kSubscriptOutOfRange = 9;
// How far after the ID3v2 tag the first MPEG frame header is looked for.
constexpr qint64 kHeaderSearch = 64 * 1024;
constexpr int kUfidMaxBytes = 64;

[[noreturn]] void raiseNotFound(const QString& path) {
    throw ControlError(kFileNotFound, QStringLiteral("File not found: %1").arg(path));
}

QString nativeOf(const QString& path) {
    return platform::win::toNativePath(path);
}

// The native path of an existing file, or 53.
QString existingFile(const QString& path) {
    const QString native = nativeOf(path);
    if (native.isEmpty() || !QFileInfo(native).isFile()) {
        raiseNotFound(path);
    }
    return native;
}

TagLib::String toTag(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    return TagLib::String(utf8.constData(), TagLib::String::UTF8);
}
QString fromTag(const TagLib::String& s) {
    return QString::fromStdWString(s.toWString());
}

bool fitsLatin1(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}
// ID3v2.3 knows no UTF-8: ISO-8859-1 when the text fits, else UTF-16 with a byte-order mark.
TagLib::String::Type encodingFor(const QString& s) {
    return fitsLatin1(s) ? TagLib::String::Latin1 : TagLib::String::UTF16;
}

// ID3v1 holds Latin-1 only: each other character takes its plain form (accents dropped, typographic
// signs made plain) or "?", and the text is cut to the field's width.
QString latin1Approximation(const QString& text, int width) {
    static const std::map<char32_t, QString> kPlain{
        {U'\u0152', QStringLiteral("OE")},  {U'\u0153', QStringLiteral("oe")},
        {U'\u2018', QStringLiteral("'")},   {U'\u2019', QStringLiteral("'")},
        {U'\u201A', QStringLiteral(",")},   {U'\u201C', QStringLiteral("\"")},
        {U'\u201D', QStringLiteral("\"")},  {U'\u201E', QStringLiteral("\"")},
        {U'\u2013', QStringLiteral("-")},   {U'\u2014', QStringLiteral("-")},
        {U'\u2026', QStringLiteral("...")}, {U'\u20AC', QStringLiteral("EUR")},
        {U'\u2022', QStringLiteral("-")},   {U'\u0160', QStringLiteral("S")},
        {U'\u0161', QStringLiteral("s")},   {U'\u0178', QStringLiteral("Y")},
    };
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (c <= 0xFF) {
            out.append(QChar(static_cast<char16_t>(c)));
            continue;
        }
        if (const auto it = kPlain.find(c); it != kPlain.end()) {
            out.append(it->second);
            continue;
        }
        // A letter with marks keeps its base letter when that is Latin-1.
        const QString decomposed =
            QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
        QString base;
        for (const QChar d : decomposed) {
            if (d.unicode() <= 0xFF) {
                base.append(d);
            } else if (d.category() != QChar::Mark_NonSpacing) {
                base.clear();
                break;
            }
        }
        out.append(base.isEmpty() ? QStringLiteral("?") : base);
    }
    return out.left(width);
}

// A URL frame holds Latin-1: characters beyond it are written percent-encoded in UTF-8.
QString latin1Url(const QString& url) {
    if (fitsLatin1(url)) {
        return url;
    }
    QString out;
    const QByteArray utf8 = url.toUtf8();
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.append(QLatin1Char(ch));
        } else {
            out.append(u'%');
            out.append(QString::number(b, 16).rightJustified(2, u'0').toUpper());
        }
    }
    return out;
}

// ---- Reading frames from the tag's own bytes -------------------------------------------------
// TagLib upgrades ID3v2.3 frames as it reads them (TYER and TDAT into TDRC, "(101)" genres into
// names) and gives no text for UFID and USER; a reader of the file sees what was written, so the
// text frames are read here from the raw bytes.

QString decodeText(char encoding, const QByteArray& bytes) {
    switch (encoding) {
    case 0:
        return QString::fromLatin1(bytes);
    case 1: {
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
            static_cast<unsigned char>(bytes[1]) == 0xFE) {
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                      (bytes.size() - 2) / 2);
        }
        QByteArray body = bytes.startsWith("\xFE\xFF") ? bytes.mid(2) : bytes;
        QString s;
        for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
            s.append(QChar((static_cast<unsigned char>(body[i]) << 8) |
                           static_cast<unsigned char>(body[i + 1])));
        }
        return s;
    }
    case 2: {
        QString s;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            s.append(QChar((static_cast<unsigned char>(bytes[i]) << 8) |
                           static_cast<unsigned char>(bytes[i + 1])));
        }
        return s;
    }
    default:
        return QString::fromUtf8(bytes);
    }
}

// Splits the first terminated string of `body` (from `from`) in the frame's encoding; returns
// the position after its terminator.
qsizetype splitTerminated(char encoding, const QByteArray& body, qsizetype from, QString* text) {
    const bool wide = encoding == 1 || encoding == 2;
    qsizetype end = from;
    if (wide) {
        while (end + 1 < body.size() && !(body[end] == 0 && body[end + 1] == 0)) {
            end += 2;
        }
    } else {
        while (end < body.size() && body[end] != 0) {
            ++end;
        }
    }
    if (text != nullptr) {
        *text = decodeText(encoding, body.mid(from, end - from));
    }
    return std::min(body.size(), end + (wide ? 2 : 1));
}

// Several strings of one frame are shown joined by "/", as ID3v2.3 writes them.
QString textOfStrings(char encoding, const QByteArray& bytes) {
    QStringList parts;
    qsizetype at = 0;
    while (at < bytes.size()) {
        QString part;
        const qsizetype next = splitTerminated(encoding, bytes, at, &part);
        if (next <= at) {
            break;
        }
        parts.append(part);
        at = next;
    }
    while (!parts.isEmpty() && parts.last().isEmpty()) {
        parts.removeLast();
    }
    return parts.join(u'/');
}

struct RawFrame {
    QString id;
    QString text;
    QString description; // TXXX, WXXX; owner for UFID
};

// ID3v2.2 frames by their ID3v2.3 names, for those the program reads.
QString v23NameOf(const QByteArray& v22) {
    static const std::map<QByteArray, QString> kNames{
        {"TT1", QStringLiteral("TIT1")}, {"TT2", QStringLiteral("TIT2")},
        {"TT3", QStringLiteral("TIT3")}, {"TP1", QStringLiteral("TPE1")},
        {"TP2", QStringLiteral("TPE2")}, {"TP3", QStringLiteral("TPE3")},
        {"TP4", QStringLiteral("TPE4")}, {"TAL", QStringLiteral("TALB")},
        {"TCO", QStringLiteral("TCON")}, {"TLA", QStringLiteral("TLAN")},
        {"TYE", QStringLiteral("TYER")}, {"TDA", QStringLiteral("TDAT")},
        {"TIM", QStringLiteral("TIME")}, {"TPB", QStringLiteral("TPUB")},
        {"TCM", QStringLiteral("TCOM")}, {"TCR", QStringLiteral("TCOP")},
        {"TSS", QStringLiteral("TSSE")}, {"TRK", QStringLiteral("TRCK")},
        {"TPA", QStringLiteral("TPOS")}, {"TEN", QStringLiteral("TENC")},
        {"TXT", QStringLiteral("TEXT")}, {"TOA", QStringLiteral("TOPE")},
        {"TOT", QStringLiteral("TOAL")}, {"TOR", QStringLiteral("TORY")},
        {"TXX", QStringLiteral("TXXX")}, {"WXX", QStringLiteral("WXXX")},
        {"WAR", QStringLiteral("WOAR")}, {"WAF", QStringLiteral("WOAF")},
        {"WAS", QStringLiteral("WOAS")}, {"WCM", QStringLiteral("WCOM")},
        {"WCP", QStringLiteral("WCOP")}, {"WPB", QStringLiteral("WPUB")},
        {"UFI", QStringLiteral("UFID")},
    };
    const auto it = kNames.find(v22);
    return it == kNames.end() ? QString() : it->second;
}

RawFrame rawFrameOf(const QString& id, const QByteArray& body) {
    RawFrame frame{.id = id, .text = {}, .description = {}};
    if (id == u"UFID") {
        const qsizetype next = splitTerminated(0, body, 0, &frame.description);
        frame.text = QString::fromUtf8(body.mid(next));
    } else if (id == u"TXXX" || id == u"WXXX") {
        const qsizetype next = splitTerminated(body[0], body, 1, &frame.description);
        if (id == u"WXXX") {
            splitTerminated(0, body, next, &frame.text);
        } else {
            frame.text = textOfStrings(body[0], body.mid(next));
        }
    } else if (id == u"USER") {
        frame.text = body.size() > 4 ? textOfStrings(body[0], body.mid(4)) : QString();
    } else if (id.startsWith(u'T')) {
        frame.text = textOfStrings(body[0], body.mid(1));
    } else if (id.startsWith(u'W')) {
        frame.text = textOfStrings(0, body);
    } else {
        frame.id.clear();
    }
    return frame;
}

// The frames of an ID3v2.2 tag (three-letter names, three-byte sizes), under their v2.3 names.
void readV22Frames(const QByteArray& tag, std::vector<RawFrame>* frames) {
    qsizetype at = 0;
    while (at + 6 <= tag.size() && tag[at] != 0) {
        const QByteArray name = tag.mid(at, 3);
        const auto* u = reinterpret_cast<const unsigned char*>(tag.constData() + at + 3);
        const qsizetype size = (qsizetype{u[0]} << 16) | (qsizetype{u[1]} << 8) | u[2];
        const QByteArray body = tag.mid(at + 6, size);
        at += 6 + size;
        const QString id = v23NameOf(name);
        if (id.isEmpty() || body.isEmpty()) {
            continue;
        }
        RawFrame frame = rawFrameOf(id, body);
        if (!frame.id.isEmpty()) {
            frames->push_back(frame);
        }
    }
}

// The ID3v2 tag at the start of the file, its header included, as far as the file holds it;
// empty without one.
QByteArray readTagBytes(const QString& native) {
    QFile f(native);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray header = f.read(10);
    if (header.size() < 10 || !header.startsWith("ID3")) {
        return {};
    }
    // The size a file states is read only as far as the file holds bytes.
    const qint64 stated = syncSafeAt(header, 6);
    return header + f.read(std::min(stated, f.size() - f.pos()));
}

// The frames the program shows, from the tag's own bytes.
std::vector<RawFrame> rawFramesOf(const QByteArray& bytes, const Id3Tag& tag) {
    std::vector<RawFrame> frames;
    if (tag.version == 2) {
        if (!tag.opaque) {
            QByteArray body = bytes.mid(10);
            if ((static_cast<unsigned char>(bytes[5]) & 0x80) != 0) {
                body = removeUnsynchronisation(body);
            }
            readV22Frames(body, &frames);
        }
        return frames;
    }
    for (const Id3Frame& f : tag.frames) {
        if (!f.readable || f.fields.isEmpty()) {
            continue;
        }
        RawFrame frame = rawFrameOf(QString::fromLatin1(f.id), f.fields);
        if (!frame.id.isEmpty()) {
            frames.push_back(frame);
        }
    }
    return frames;
}

// What tells apart frames of one identifier: the description of a TXXX or WXXX, the owner of a
// UFID; empty for the others.
QString keyOf(const QByteArray& id, const QByteArray& fields) {
    if (fields.isEmpty() || (id != "TXXX" && id != "WXXX" && id != "UFID")) {
        return {};
    }
    return rawFrameOf(QString::fromLatin1(id), fields).description;
}

// A TagLib tag read from bytes in memory: the plain form of the file's tag (`plainTag`), which
// TagLib reads as meant where it misreads the file's own (an ID3v2.3 extended header, group
// bytes, frames it cannot read).
class PlainTag : public TagLib::ID3v2::Tag {
public:
    explicit PlainTag(const QByteArray& plain) {
        header()->setData(TagLib::ByteVector(plain.constData(), 10));
        parse(TagLib::ByteVector(plain.constData() + 10,
                                 static_cast<unsigned int>(plain.size() - 10)));
    }
};

// ---- MPEG audio frame headers ---------------------------------------------------------------

struct FrameHeader {
    int version = 0; // 1, 2, or 25 for 2.5
    int layer = 0;
    int bitRate = 0;
    int sampleRate = 0;
    int length = 0;
    unsigned char b1 = 0, b3 = 0;
};

bool parseHeader(const QByteArray& d, qsizetype at, FrameHeader* h) {
    if (at + 4 > d.size()) {
        return false;
    }
    const auto b0 = static_cast<unsigned char>(d[at]);
    const auto b1 = static_cast<unsigned char>(d[at + 1]);
    const auto b2 = static_cast<unsigned char>(d[at + 2]);
    if (b0 != 0xFF || (b1 & 0xE0) != 0xE0) {
        return false;
    }
    const int versionBits = (b1 >> 3) & 3;
    const int layerBits = (b1 >> 1) & 3;
    const int rateIndex = b2 >> 4;
    const int srIndex = (b2 >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || srIndex == 3) {
        return false;
    }
    static constexpr std::array<std::array<int, 15>, 5> kRates{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    }};
    static constexpr std::array<int, 3> kSampleRates{44100, 48000, 32000};
    h->version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
    h->layer = 4 - layerBits;
    const int table = h->version == 1 ? h->layer - 1 : (h->layer == 1 ? 3 : 4);
    h->bitRate = kRates[table][rateIndex];
    h->sampleRate = kSampleRates[srIndex] / (h->version == 1 ? 1 : (h->version == 2 ? 2 : 4));
    const int padding = (b2 >> 1) & 1;
    const int bps = h->bitRate * 1000;
    if (h->layer == 1) {
        h->length = (12 * bps / h->sampleRate + padding) * 4;
    } else if (h->layer == 3 && h->version != 1) {
        h->length = 72 * bps / h->sampleRate + padding;
    } else {
        h->length = 144 * bps / h->sampleRate + padding;
    }
    h->b1 = b1;
    h->b3 = static_cast<unsigned char>(d[at + 3]);
    return h->length > 4;
}

bool sameStream(const FrameHeader& a, const FrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

qint64 id3v2End(const QByteArray& head) {
    if (head.size() >= 10 && head.startsWith("ID3")) {
        const bool footer = (static_cast<unsigned char>(head[5]) & 0x10) != 0;
        return 10 + syncSafeAt(head, 6) + (footer ? 10 : 0);
    }
    return 0;
}

// `foundAt`, when given, takes the offset in `head` of the first frame found.
MpegHeader mpegHeaderFrom(const QByteArray& head, qint64 start, qsizetype* foundAt = nullptr);

// The start of a file: its first bytes, and the bytes after any ID3v2 tag where the audio begins.
// The tag's stated size is bounded by the file: nothing is allocated for bytes it does not hold.
struct FileStart {
    QByteArray first;
    QByteArray audio;
    qint64 tagEnd = 0; // 0 without an ID3v2 tag at the start
    qint64 size = 0;
};

FileStart readStart(const QString& native) {
    FileStart start;
    QFile f(native);
    if (!f.open(QIODevice::ReadOnly)) {
        return start;
    }
    start.size = f.size();
    start.first = f.read(16);
    start.tagEnd = id3v2End(start.first);
    if (start.tagEnd == 0) {
        start.audio = start.first + f.read(kHeaderSearch - start.first.size());
    } else if (start.tagEnd < start.size && f.seek(start.tagEnd)) {
        start.audio = f.read(kHeaderSearch);
    }
    return start;
}

// A container that may hold MPEG audio but is not an MPEG audio file: a tag put in front of it
// would break it.
bool isContainer(const QByteArray& b) {
    static const std::array<QByteArray, 14> kSignatures{
        QByteArray("RIFF"), QByteArray("RIFX"), QByteArray("RF64"), QByteArray("BW64"),
        QByteArray("FORM"), QByteArray("OggS"), QByteArray("fLaC"), QByteArray("MAC "),
        QByteArray("wvpk"), QByteArray(".snd"), QByteArray("caff"),
        QByteArray("\x1A\x45\xDF\xA3", 4),
        // An MPEG program stream's pack header: its audio packets hold MPEG frames.
        QByteArray("\x00\x00\x01\xBA", 4), QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8)};
    return std::any_of(kSignatures.begin(), kSignatures.end(),
                       [&](const QByteArray& sig) { return b.startsWith(sig); }) ||
           b.mid(4, 4) == "ftyp";
}

// Whether the bytes before the first MPEG audio frame hold a container: its signature after any
// run of zeros, or an MPEG program stream's pack or system header anywhere (the audio frames are
// found inside its packets).
bool containerBefore(const QByteArray& lead) {
    if (lead.contains(QByteArray("\x00\x00\x01\xBA", 4)) ||
        lead.contains(QByteArray("\x00\x00\x01\xBB", 4))) {
        return true;
    }
    const auto nonZero = std::find_if(lead.begin(), lead.end(), [](char c) { return c != 0; });
    return isContainer(lead.mid(nonZero - lead.begin()));
}

// 75 when the file holds no MPEG audio of its own: TagLib would put an ID3v2 tag before any
// other sound format or container, which its readers then refuse.
FileStart requireMpeg(const QString& native, const QString& path) {
    FileStart start = readStart(native);
    if (isContainer(start.first) || isContainer(start.audio)) {
        raiseAccess(path, QStringLiteral("not an MPEG audio file"));
    }
    qsizetype firstFrame = 0;
    if (!mpegHeaderFrom(start.audio, 0, &firstFrame).valid) {
        raiseAccess(path, QStringLiteral("no MPEG audio"));
    }
    if (containerBefore(start.audio.left(firstFrame))) {
        raiseAccess(path, QStringLiteral("not an MPEG audio file"));
    }
    return start;
}

void mustSave(bool saved, const QString& path) {
    if (!saved) {
        raiseAccess(path, QStringLiteral("cannot write"));
    }
}

// An existing MPEG file that may be written; 53 or 75 when it cannot.
struct Writable {
    QString native;
    struct stat read {}; // the file before the save read it
    FileStart start;
    std::unique_ptr<TagLib::MPEG::File> file;
};

// Opened under the change's lock; `ownChange`, the save's own change of the file still open.
Writable openForWrite(const QString& path, bool ownChange = false) {
    Writable w;
    w.native = existingFile(path);
    // What killed writes left: a journal's old bytes go back, hidden copies go.
    recoverInterruptedChange(w.native, path,
                             ownChange ? RecoveryLock::SaveLockAndOwnChange
                                       : RecoveryLock::SaveLockHeld);
    removeStaleCopies(w.native);
    // What the save reads and works out from here is this file: a write of another program, or
    // another file at the name, found later refuses the save.
    if (::stat(QFile::encodeName(w.native).constData(), &w.read) != 0) {
        raiseNotFound(path);
    }
    w.start = requireMpeg(w.native, path);
    if (!QFileInfo(w.native).isWritable()) {
        raiseRefusal(SaveRefusal::FileNotWritable, path, QStringLiteral("read-only"));
    }
    // Read only: TagLib changes no byte of the file; the writes below are ours.
    w.file = std::make_unique<TagLib::MPEG::File>(QFile::encodeName(w.native).constData(), false);
    if (!w.file->isValid()) {
        raiseAccess(path, QStringLiteral("unreadable"));
    }
    return w;
}

// Where TagLib found an ID3v2 tag elsewhere than at the start (after stray bytes), the file is
// copied beside itself, TagLib changes the copy, and the copy replaces the file once whole.
// `then`, when given, changes the copy further once TagLib has closed it.
void changeCopy(const Writable& w, const QString& path,
                const std::function<bool(TagLib::MPEG::File&)>& change, SaveLock& lock,
                InPlaceChange* pending = nullptr,
                const std::function<void(const QByteArray&)>& then = {}) {
    replaceByChangedCopy(
        w.native, path, w.read,
        [&](const QByteArray& copyName) {
            {
                TagLib::MPEG::File copy(copyName.constData(), false);
                if (!copy.isValid() || copy.readOnly()) {
                    raiseAccess(path, QStringLiteral("cannot write"));
                }
                mustSave(change(copy), path);
            }
            if (then) {
                then(copyName);
            }
        },
        pending, lock);
}

// `size` bytes of the file at `offset`, as far as it holds them.
QByteArray bytesAt(const QString& native, qint64 offset, qint64 size) {
    QFile f(native);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset)) {
        return {};
    }
    return f.read(size);
}

// The last `oldTail` bytes of the file `name` (the old ID3v1 tag) replaced by `tail`.
void replaceTailOf(const QByteArray& name, qint64 oldTail, const QByteArray& tail,
                   const QString& path) {
    QFile f(QFile::decodeName(name));
    const qint64 end = f.size() - oldTail;
    if (end < 0 || !f.open(QIODevice::ReadWrite) || !f.resize(end) || !f.seek(end) ||
        f.write(tail) != tail.size() || !f.flush()) {
        raiseAccess(path, QStringLiteral("cannot write"));
    }
}

QString mimeOfFile(const QString& native, const QByteArray& data) {
    return QMimeDatabase().mimeTypeForFileNameAndData(native, data).name();
}

// The entry at a 1-based position of a collection; 9 when there is none.
template <typename T> T& entryAt(std::vector<T>& items, int index) {
    if (index < 1 || index > static_cast<int>(items.size())) {
        throw ControlError(kSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }
    return items[static_cast<size_t>(index - 1)];
}

template <typename T> void removeEntry(std::vector<T>& items, int index) {
    entryAt(items, index);
    items.erase(items.begin() + (index - 1));
}

} // namespace

MpegHeader readMpegHeader(const QByteArray& head) {
    return mpegHeaderFrom(head, id3v2End(head));
}

namespace {

MpegHeader mpegHeaderFrom(const QByteArray& head, qint64 start, qsizetype* foundAt) {
    MpegHeader result;
    for (qsizetype at = start; at + 4 <= head.size(); ++at) {
        FrameHeader first;
        FrameHeader second;
        if (!parseHeader(head, at, &first) || !parseHeader(head, at + first.length, &second) ||
            !sameStream(first, second)) {
            continue;
        }
        FrameHeader chosen = first;
        // An encoder's Xing, Info or VBRI frame describes the stream; the audio starts after it.
        const QByteArray firstFrame = head.mid(at, std::min(first.length, 64));
        result.variable = firstFrame.contains("Xing") || firstFrame.contains("VBRI");
        if (result.variable || firstFrame.contains("Info")) {
            chosen = second;
        }
        static const std::array<QString, 4> kModes{
            QStringLiteral("Stereo"), QStringLiteral("Joint Stereo"),
            QStringLiteral("Dual Channel"), QStringLiteral("Mono")};
        static const std::array<QString, 4> kEmphasis{QStringLiteral("None"),
                                                      QStringLiteral("50/15 ms"), QString(),
                                                      QStringLiteral("CCIT J.17")};
        result.valid = true;
        if (foundAt != nullptr) {
            *foundAt = at;
        }
        result.version =
            chosen.version == 25 ? QStringLiteral("2.5") : QString::number(chosen.version);
        result.layer = QString::number(chosen.layer);
        result.bitRate = chosen.bitRate;
        result.sampleRate = chosen.sampleRate;
        result.crc = (chosen.b1 & 1) == 0;
        result.channelMode = kModes[chosen.b3 >> 6];
        result.copyrighted = (chosen.b3 & 0x08) != 0;
        result.original = (chosen.b3 & 0x04) != 0;
        result.emphasis = kEmphasis[chosen.b3 & 3];
        return result;
    }
    return result;
}

} // namespace

// ---- Pictures and comments --------------------------------------------------------------------

QImage TagPicture::Image() const {
    return QImage::fromData(m_data);
}

void TagPicture::ReplaceImage(const QString& path, const QString& /*text*/) {
    const QString native = existingFile(path);
    QFile f(native);
    if (!f.open(QIODevice::ReadOnly)) {
        raiseAccess(path, QStringLiteral("unreadable"));
    }
    m_data = f.readAll();
    m_mimeType = mimeOfFile(native, m_data);
}

void TagPictures::Add(const QString& path, const QString& description) {
    TagPicture p;
    p.ReplaceImage(path, {});
    p.m_description = description;
    m_items.push_back(p);
}

TagPicture& TagPictures::Item(int index) {
    return entryAt(m_items, index);
}

void TagPictures::Remove(int index) {
    removeEntry(m_items, index);
}

void TagComments::Add(const QString& text, const QString& description) {
    TagComment c;
    c.m_text = text;
    c.m_description = description;
    m_items.push_back(c);
}

TagComment& TagComments::Item(int index) {
    return entryAt(m_items, index);
}

void TagComments::Remove(int index) {
    removeEntry(m_items, index);
}

namespace {

// Frames of ID3v2.4 that ID3v2.3 does not define and that TagLib drops when it writes a v2.3 tag.
// They are kept as they were, under a v2.3 frame header (text in a v2.3 encoding); ASPI, SEEK and
// SIGN describe the old tag's bytes and are dropped.
bool keptAsItIs(const TagLib::ByteVector& id) {
    static const std::array<const char*, 10> kKept{"EQU2", "RVA2", "TDRL", "TDTG", "TMOO",
                                                   "TPRO", "TSOA", "TSOT", "TSST", "TSOP"};
    return std::any_of(kKept.begin(), kKept.end(),
                       [&](const char* k) { return id == TagLib::ByteVector(k, 4); });
}

QByteArray renderKept(TagLib::ID3v2::Frame* frame) {
    QByteArray body;
    if (auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
        QStringList parts;
        for (const TagLib::String& field : text->fieldList()) {
            parts.append(fromTag(field));
        }
        const QString joined = parts.join(u'/');
        const TagLib::String::Type textEncoding = encodingFor(joined);
        const TagLib::ByteVector bytes = toTag(joined).data(textEncoding);
        body.append(static_cast<char>(textEncoding == TagLib::String::Latin1 ? 0 : 1));
        body.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } else {
        // The frame's fields as TagLib renders them, after its ten-byte header.
        const TagLib::ByteVector bytes = frame->render();
        body = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).mid(10);
    }
    QByteArray out(frame->frameID().data(), 4);
    const auto size = static_cast<uint32_t>(body.size());
    out.append(static_cast<char>(size >> 24));
    out.append(static_cast<char>(size >> 16));
    out.append(static_cast<char>(size >> 8));
    out.append(static_cast<char>(size));
    out.append(QByteArray(2, '\0'));
    out.append(body);
    return out;
}

// TagLib's ID3v2.3 frames of the tag, with the ID3v2.4 frames it would drop.
QByteArray renderedFrames(TagLib::ID3v2::Tag* tag) {
    const TagLib::ByteVector rendered = tag->render(TagLib::ID3v2::v3);
    const QByteArray all(rendered.data(), static_cast<qsizetype>(rendered.size()));
    std::set<QByteArray> renderedIds;
    qsizetype end = 10;
    while (end + 10 <= all.size() && all[end] != 0) {
        renderedIds.insert(all.mid(end, 4));
        end += 10 + qsizetype{bigEndianAt(all, end + 4)};
    }
    end = std::min(end, all.size());
    // Only the frames TagLib left out: the ones it does write in ID3v2.3 (TSOP) appear once.
    QByteArray kept;
    for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
        const TagLib::ByteVector id = frame->frameID();
        if (keptAsItIs(id) && !renderedIds.contains(QByteArray(id.data(), 4))) {
            kept += renderKept(frame);
        }
    }
    return all.mid(10, end - 10) + kept;
}

// The ID3v2.3 tag of those frames, with padding. A tag that fits the old one's room (with no
// more padding than TagLib would leave) takes exactly its size, so that it is written in place.
QByteArray v23TagOf(const QByteArray& frames, qint64 oldSize, qint64 fileSize) {
    if (frames.isEmpty()) {
        return {};
    }
    constexpr qint64 kMinPadding = 1024;
    constexpr qint64 kMaxPadding = 1024 * 1024;
    const qint64 needed = 10 + frames.size();
    const qint64 room = std::clamp(fileSize / 100, kMinPadding, kMaxPadding);
    const qint64 total =
        oldSize >= needed && oldSize - needed <= room ? oldSize : needed + kMinPadding;
    QByteArray out("ID3\x03\x00\x00", 6);
    const TagLib::ByteVector size =
        TagLib::ID3v2::SynchData::fromUInt(static_cast<unsigned int>(total - 10));
    out.append(size.data(), 4);
    out.append(frames);
    out.append(QByteArray(total - out.size(), '\0'));
    return out;
}

// The frames of an ID3v2.3 tag's frame bytes.
std::vector<Id3Frame> framesOfV23(const QByteArray& frames) {
    QByteArray tag("ID3\x03\x00\x00", 6);
    const TagLib::ByteVector size =
        TagLib::ID3v2::SynchData::fromUInt(static_cast<unsigned int>(frames.size()));
    tag.append(size.data(), 4);
    return parseId3Tag(tag + frames).frames;
}

// The ID3v2.3 forms of an ID3v2.4 recording time ("2021-05-03T10:20"): the year, the day and
// month ("0305") and the hour and minute ("1020"), each empty when the time does not hold it;
// nothing when it does not start with a year.
QStringList datePartsOfTdrc(const QString& tdrc) {
    static const QRegularExpression kTime(
        QStringLiteral(R"(^\s*(\d{4})(?:-(\d{2})(?:-(\d{2})(?:[T ](\d{2})(?::(\d{2}))?)?)?)?)"));
    const QRegularExpressionMatch m = kTime.match(tdrc);
    if (!m.hasMatch()) {
        return {};
    }
    const QString dayMonth = m.hasCaptured(3) ? m.captured(3) + m.captured(2) : QString();
    const QString hourMinute = m.hasCaptured(5) ? m.captured(4) + m.captured(5) : QString();
    return {m.captured(1), dayMonth, hourMinute};
}

} // namespace

// ---- The component ----------------------------------------------------------------------------

TagComponent::TagComponent() = default;
TagComponent::~TagComponent() = default;

QString TagComponent::GetFrame(const QString& id) const {
    const auto it = m_frames.find(id.toUpper());
    return it == m_frames.end() ? QString() : it->second;
}

void TagComponent::SetFrame(const QString& id, const QString& text) {
    const QString key = id.toUpper();
    m_touched.insert(key);
    if (text.isEmpty()) {
        m_frames.erase(key);
    } else {
        m_frames[key] = text;
    }
}

QString TagComponent::GenreList() {
    QStringList names;
    for (const TagLib::String& name : TagLib::ID3v1::genreList()) {
        names.append(fromTag(name));
    }
    return names.join(u'|');
}

void TagComponent::clearFileFacts() {
    m_hasId3v1 = m_hasId3v2 = false;
    m_fileSize = 0;
    m_duration = 0;
    m_layer.clear();
    m_version.clear();
    m_bitRate.clear();
    m_emphasis.clear();
    m_channelMode.clear();
    m_sampleRate = 0;
    m_crc = m_copyrighted = m_original = false;
}

void TagComponent::ReadFile(const QString& path, bool /*flag*/) {
    m_pending.finish();
    clearFileFacts();
    m_read = {};
    const QString native = existingFile(path);
    recoverInterruptedChange(native, path, RecoveryLock::ForReading);
    QFile probe(native);
    if (!probe.open(QIODevice::ReadOnly)) {
        raiseAccess(path, QStringLiteral("unreadable"));
    }
    probe.close();
    m_fileSize = QFileInfo(native).size();

    const MpegHeader header = mpegHeaderFrom(readStart(native).audio, 0);
    if (header.valid) {
        m_version = header.version;
        m_layer = header.layer;
        m_bitRate = QString::number(header.bitRate);
        m_sampleRate = header.sampleRate;
        m_crc = header.crc;
        m_copyrighted = header.copyrighted;
        m_original = header.original;
        m_channelMode = header.channelMode;
        m_emphasis = header.emphasis;
    }

    TagLib::MPEG::File file(QFile::encodeName(native).constData(), true,
                            TagLib::AudioProperties::Average);
    if (!file.isValid()) {
        raiseAccess(path, QStringLiteral("not an MPEG file"));
    }
    if (const auto* props = file.audioProperties()) {
        m_duration = props->lengthInMilliseconds() / 1000.0;
        // A variable rate shows as the file's average, which TagLib takes from the Xing frame.
        if (header.variable && props->bitrate() > 0) {
            m_bitRate = QString::number(props->bitrate());
        }
    }

    m_hasId3v1 = file.hasID3v1Tag();
    if (m_hasId3v1) {
        const TagLib::ID3v1::Tag* v1 = file.ID3v1Tag();
        m_v1Title = fromTag(v1->title());
        m_v1Artist = fromTag(v1->artist());
        m_v1Album = fromTag(v1->album());
        m_v1Year = v1->year() == 0 ? QString() : QString::number(v1->year());
    }

    m_hasId3v2 = file.hasID3v2Tag();
    m_frames.clear();
    m_touched.clear();
    m_ownTxxxTexts.clear();
    m_pictures.m_items.clear();
    m_comments.m_items.clear();
    m_read = {};
    if (!m_hasId3v2) {
        return;
    }
    const QByteArray bytes = readTagBytes(native);
    const Id3Tag parsed = parseId3Tag(bytes);
    const int version = parsed.version;
    for (const RawFrame& raw : rawFramesOf(bytes, parsed)) {
        if (raw.id == u"TXXX" && raw.description.isEmpty()) {
            m_ownTxxxTexts.insert(raw.text);
        }
        // Of the frames with sub-fields, only the program's own are its fields: the UFID of its
        // owner, the TXXX and WXXX without a description. Other taggers' ones stay in the file.
        if (raw.id == u"UFID" && raw.description != QLatin1String(kUfidOwner)) {
            continue;
        }
        if ((raw.id == u"TXXX" || raw.id == u"WXXX") && !raw.description.isEmpty()) {
            continue;
        }
        if (m_frames.contains(raw.id) || raw.text.isEmpty()) {
            continue;
        }
        m_frames[raw.id] = raw.text;
        // TagLib upgrades the frames of ID3v2.2 and 2.3 tags as it reads them and drops some
        // (TDAT, TIME): such a frame is written back as the file held it. An ID3v2.4 tag's frames
        // are left to TagLib, which writes their ID3v2.3 forms.
        if (version < 4) {
            m_touched.insert(raw.id);
        }
    }
    if (version == 4) {
        takeDatesOfTdrc();
    }
    // TagLib reads the plain form of a tag at the start (see PlainTag); a tag elsewhere, or an
    // ID3v2.2 one, it reads from the file.
    std::unique_ptr<TagLib::ID3v2::Tag> plain;
    TagLib::ID3v2::Tag* v2 = file.ID3v2Tag();
    if (version >= 3) {
        plain = std::make_unique<PlainTag>(plainTag(parsed));
        v2 = plain.get();
    }
    for (TagLib::ID3v2::Frame* frame : v2->frameList("APIC")) {
        auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (apic == nullptr) {
            continue;
        }
        TagPicture p;
        const TagLib::ByteVector bytesOfPicture = apic->picture();
        p.m_data = QByteArray(bytesOfPicture.data(), static_cast<qsizetype>(bytesOfPicture.size()));
        p.m_description = fromTag(apic->description());
        p.m_mimeType = fromTag(apic->mimeType());
        p.m_type = apic->type();
        m_pictures.m_items.push_back(p);
    }
    for (TagLib::ID3v2::Frame* frame : v2->frameList("COMM")) {
        auto* comm = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame);
        if (comm == nullptr) {
            continue;
        }
        TagComment c;
        c.m_description = fromTag(comm->description());
        c.m_text = fromTag(comm->text());
        const TagLib::ByteVector lang = comm->language();
        c.m_language = QByteArray(lang.data(), static_cast<qsizetype>(lang.size()));
        m_comments.m_items.push_back(c);
    }
    m_read = ReadState{.native = native,
                       .frames = m_frames,
                       .pictures = m_pictures.m_items,
                       .comments = m_comments.m_items};
}

void TagComponent::takeDatesOfTdrc() {
    const QStringList parts = datePartsOfTdrc(GetFrame(QStringLiteral("TDRC")));
    if (parts.isEmpty() || m_frames.contains(QStringLiteral("TYER"))) {
        return;
    }
    static const std::array<QString, 3> kIds{QStringLiteral("TYER"), QStringLiteral("TDAT"),
                                             QStringLiteral("TIME")};
    for (size_t i = 0; i < kIds.size(); ++i) {
        if (!parts[static_cast<qsizetype>(i)].isEmpty()) {
            m_frames[kIds[i]] = parts[static_cast<qsizetype>(i)];
            m_touched.insert(kIds[i]);
        }
    }
}

void TagComponent::applyFrames(TagLib::ID3v2::Tag* tag) const {
    // The frames held replace the file's; TagLib's upgraded forms of them go (TDRC for the dates,
    // TDOR for TORY, TIPL for IPLS) so that none comes back beside its replacement.
    const bool datesHeld = m_touched.contains(QStringLiteral("TYER")) ||
                           m_touched.contains(QStringLiteral("TDAT")) ||
                           m_touched.contains(QStringLiteral("TIME"));
    TagLib::ID3v2::FrameList doomed;
    for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
        const QString id = QString::fromLatin1(frame->frameID().data(), 4);
        bool replace = m_touched.contains(id) || id == u"APIC" || id == u"COMM" ||
                       (id == u"TDRC" && datesHeld) ||
                       (id == u"TDOR" && m_touched.contains(QStringLiteral("TORY"))) ||
                       (id == u"TIPL" && m_touched.contains(QStringLiteral("IPLS")));
        if (id == u"TXXX") {
            // TagLib drops a TXXX's empty description as it reads the frame and takes the value
            // for the description: the program's TXXX then shows as a described one without a
            // value, its description a value the file's own bytes hold without description.
            auto* f = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
            const bool valueAsDescription =
                f != nullptr && f->fieldList().size() <= 2 &&
                (f->fieldList().size() < 2 || f->fieldList()[1].isEmpty()) &&
                m_ownTxxxTexts.contains(fromTag(f->description()));
            replace = replace && f != nullptr && (f->description().isEmpty() || valueAsDescription);
        } else if (id == u"WXXX") {
            auto* f = dynamic_cast<TagLib::ID3v2::UserUrlLinkFrame*>(frame);
            replace = replace && f != nullptr && f->description().isEmpty();
        } else if (id == u"UFID") {
            auto* f = dynamic_cast<TagLib::ID3v2::UniqueFileIdentifierFrame*>(frame);
            replace = replace && f != nullptr && f->owner() == kUfidOwner;
        }
        if (replace) {
            doomed.append(frame);
        }
    }
    for (TagLib::ID3v2::Frame* frame : doomed) {
        tag->removeFrame(frame, true);
    }

    for (const auto& [id, text] : m_frames) {
        if (!m_touched.contains(id)) {
            continue;
        }
        const TagLib::ByteVector frameId(id.toLatin1().constData(), 4);
        if (id == u"TXXX") {
            auto* f = new TagLib::ID3v2::UserTextIdentificationFrame(encodingFor(text));
            f->setDescription(TagLib::String());
            f->setText(toTag(text));
            tag->addFrame(f);
        } else if (id == u"WXXX") {
            auto* f = new TagLib::ID3v2::UserUrlLinkFrame(TagLib::String::Latin1);
            f->setDescription(TagLib::String());
            f->setUrl(toTag(latin1Url(text)));
            tag->addFrame(f);
        } else if (id == u"UFID") {
            QByteArray identifier = text.toUtf8().left(kUfidMaxBytes);
            tag->addFrame(new TagLib::ID3v2::UniqueFileIdentifierFrame(
                kUfidOwner, TagLib::ByteVector(identifier.constData(),
                                               static_cast<unsigned int>(identifier.size()))));
        } else if (id == u"USER") {
            // TagLib has no terms-of-use frame class: the frame is built from its bytes.
            TagLib::ByteVector body;
            const TagLib::String::Type textEncoding = encodingFor(text);
            body.append(static_cast<char>(textEncoding == TagLib::String::Latin1 ? 0 : 1));
            body.append(TagLib::ByteVector("fre", 3));
            body.append(toTag(text).data(textEncoding));
            TagLib::ByteVector raw("USER", 4);
            // A frame built from bytes reads its header as ID3v2.4 (sizes synch-safe).
            raw.append(TagLib::ID3v2::SynchData::fromUInt(body.size()));
            raw.append(TagLib::ByteVector(2, '\0'));
            raw.append(body);
            tag->addFrame(new TagLib::ID3v2::UnknownFrame(raw));
        } else if (id.startsWith(u'W')) {
            auto* f = new TagLib::ID3v2::UrlLinkFrame(frameId);
            f->setUrl(toTag(latin1Url(text)));
            tag->addFrame(f);
        } else {
            auto* f = new TagLib::ID3v2::TextIdentificationFrame(frameId, encodingFor(text));
            f->setText(toTag(text));
            tag->addFrame(f);
        }
    }
    for (const TagPicture& p : m_pictures.m_items) {
        auto* f = new TagLib::ID3v2::AttachedPictureFrame();
        f->setTextEncoding(encodingFor(p.m_description));
        f->setMimeType(toTag(p.m_mimeType));
        f->setDescription(toTag(p.m_description));
        f->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(p.m_type));
        f->setPicture(
            TagLib::ByteVector(p.m_data.constData(), static_cast<unsigned int>(p.m_data.size())));
        tag->addFrame(f);
    }
    for (const TagComment& c : m_comments.m_items) {
        auto* f = new TagLib::ID3v2::CommentsFrame(encodingFor(c.m_description + c.m_text));
        f->setLanguage(TagLib::ByteVector(c.m_language.constData(), 3));
        f->setDescription(toTag(c.m_description));
        f->setText(toTag(c.m_text));
        tag->addFrame(f);
    }
}

void TagComponent::recordingRefusal(const std::function<void()>& write) {
    m_pending.setLastRefusal(SaveRefusal::None);
    try {
        write();
    } catch (const ControlError& e) {
        m_pending.setLastRefusal(refusalOf(e));
        throw;
    }
}

namespace {

bool samePictures(const std::vector<TagPicture>& a, const std::vector<TagPicture>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TagPicture& x, const TagPicture& y) {
                          return x.data() == y.data() && x.Description() == y.Description() &&
                                 x.MimeType() == y.MimeType() && x.pictureType() == y.pictureType();
                      });
}

bool sameComments(const std::vector<TagComment>& a, const std::vector<TagComment>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TagComment& x, const TagComment& y) {
                          return x.Description() == y.Description() && x.Text() == y.Text();
                      });
}

// A frame that holds one text or address, which the program may replace without reading it.
bool singleValue(const QByteArray& id) {
    return (id.startsWith('T') || id.startsWith('W')) && id != "TXXX" && id != "WXXX";
}

// The frames of those identifiers that TagLib read from the plain tag: a frame the file holds
// and TagLib does not give would be lost by a write through TagLib.
bool tagLibGivesAll(const Id3Tag& old, TagLib::ID3v2::Tag& tag, const QByteArray& onlyId) {
    std::map<QByteArray, int> wanted;
    for (const Id3Frame& f : old.frames) {
        if (f.readable && !f.fields.isEmpty() && (onlyId.isEmpty() || f.id == onlyId)) {
            ++wanted[f.id];
        }
    }
    return std::all_of(wanted.begin(), wanted.end(), [&](const auto& entry) {
        const TagLib::ByteVector id(entry.first.constData(), 4);
        return static_cast<int>(tag.frameList(id).size()) >= entry.second;
    });
}

} // namespace

bool TagComponent::valueChanged(const QString& native, const QString& id) const {
    if (!m_touched.contains(id)) {
        return false;
    }
    if (m_read.native != native) {
        return true;
    }
    const auto it = m_read.frames.find(id);
    return GetFrame(id) != (it == m_read.frames.end() ? QString() : it->second);
}

bool TagComponent::changesAnything(const QString& native) const {
    return changes(native, QStringLiteral("APIC"), {}) ||
           changes(native, QStringLiteral("COMM"), {}) ||
           std::any_of(m_touched.begin(), m_touched.end(),
                       [&](const QString& id) { return valueChanged(native, id); });
}

bool TagComponent::changes(const QString& native, const QString& id, const QString& key) const {
    const bool read = m_read.native == native;
    if (id == u"APIC") {
        return !read || !samePictures(m_pictures.m_items, m_read.pictures);
    }
    if (id == u"COMM") {
        return !read || !sameComments(m_comments.m_items, m_read.comments);
    }
    if (id == u"TXXX" || id == u"WXXX") {
        return key.isEmpty() && valueChanged(native, id);
    }
    if (id == u"UFID") {
        return key == QLatin1String(kUfidOwner) && valueChanged(native, id);
    }
    return valueChanged(native, id);
}

bool TagComponent::rendersKept(const Id3Tag& old, const QByteArray& rendered) const {
    // Frames that TagLib writes under other names (the dates, TORY, IPLS) or drops on purpose
    // (ASPI, SEEK and SIGN describe the old tag's bytes), and those the frames held replace.
    static const std::set<QByteArray> kRenamedOrDropped{"TDRC", "TDOR", "TIPL", "TMCL",
                                                        "ASPI", "SEEK", "SIGN"};
    std::set<std::pair<QByteArray, QString>> written;
    for (const Id3Frame& f : framesOfV23(rendered)) {
        written.insert({f.id, keyOf(f.id, f.fields)});
    }
    return std::all_of(old.frames.begin(), old.frames.end(), [&](const Id3Frame& f) {
        const QString key = keyOf(f.id, f.fields);
        return !f.readable || f.fields.isEmpty() || holds(f.id, key) ||
               kRenamedOrDropped.contains(f.id) || written.contains({f.id, key});
    });
}

bool TagComponent::holds(const QByteArray& id, const QString& key) const {
    const QString name = QString::fromLatin1(id);
    return name == u"APIC" || name == u"COMM" ||
           (m_touched.contains(name) &&
            (name != u"UFID" ? key.isEmpty() : key == QLatin1String(kUfidOwner)));
}

std::optional<QByteArray> TagComponent::v22FramesKept(const Id3Tag& old,
                                                      const QByteArray& rendered) const {
    std::map<std::pair<QByteArray, QString>, size_t> written;
    for (const Id3Frame& f : framesOfV23(rendered)) {
        ++written[{f.id, keyOf(f.id, f.fields)}];
    }
    // Each frame of the file under its ID3v2.3 name, but those the frames held replace; a
    // picture is among the pictures held.
    std::vector<std::pair<QByteArray, QString>> names(old.frames.size());
    std::map<std::pair<QByteArray, QString>, size_t> wanted;
    for (size_t i = 0; i < old.frames.size(); ++i) {
        const Id3Frame& f = old.frames[i];
        if (f.fields.isEmpty() || f.id == "PIC") {
            continue;
        }
        const QByteArray id = v23IdOfV22(f.id);
        if (id.isEmpty()) {
            return std::nullopt;
        }
        const QString key = keyOf(id, f.fields);
        if (!holds(id, key)) {
            names[i] = {id, key};
            ++wanted[names[i]];
        }
    }
    // Those TagLib does not write follow, their fields as the file held them; where it writes
    // some of one name and not all, which it left out cannot be told.
    QByteArray out;
    for (size_t i = 0; i < old.frames.size(); ++i) {
        if (names[i].first.isEmpty()) {
            continue;
        }
        const auto found = written.find(names[i]);
        const size_t count = found == written.end() ? 0 : found->second;
        if (count > 0 && count < wanted[names[i]]) {
            return std::nullopt;
        }
        if (count == 0) {
            out += v23Frame(names[i].first, old.frames[i].fields);
        }
    }
    return out;
}

QByteArray TagComponent::framesToWrite(const QString& native, const QString& path,
                                       const Id3Tag& old, TagLib::ID3v2::Tag* tag) const {
    auto cannotKeep = [&] {
        raiseRefusal(SaveRefusal::FramesNotKept, path,
                     QStringLiteral("frames that cannot be kept"));
    };
    // A frame that cannot be read is kept unless the program wrote the value it holds.
    auto keepsUnread = [&](const Id3Frame& f) {
        return !singleValue(f.id) || !valueChanged(native, QString::fromLatin1(f.id));
    };
    // TagLib reads what the plain tag holds; should it miss frames that come from it, stop.
    if (old.version == 4 && !tagLibGivesAll(old, *tag, {})) {
        cannotKeep();
    }
    if (old.version == 3) {
        for (const char* id : {"APIC", "COMM"}) {
            if (changes(native, QString::fromLatin1(id), {}) && !tagLibGivesAll(old, *tag, id)) {
                cannotKeep();
            }
        }
    }
    if (old.version == 2) {
        dropMisreadV22Frames(old, tag);
    }
    applyFrames(tag);
    const QByteArray rendered = renderedFrames(tag);
    if (old.version != 3) {
        // An ID3v2.4 tag goes through TagLib, which writes its ID3v2.3 forms; the frames it
        // could not read follow as they are, under ID3v2.3 headers.
        if (old.version == 4 && !rendersKept(old, rendered)) {
            cannotKeep();
        }
        QByteArray out = rendered;
        if (old.version == 2) {
            // TagLib drops the ID3v2.2 frames it has no ID3v2.3 name for (RVA, EQU, TSI...) and
            // those it does not know.
            const std::optional<QByteArray> kept = v22FramesKept(old, rendered);
            if (!kept) {
                cannotKeep();
            }
            out += *kept;
        }
        for (const Id3Frame& f : old.frames) {
            if (!f.readable && keepsUnread(f)) {
                const QByteArray bytes = v23FrameBytes(f, old.version);
                if (bytes.isEmpty()) {
                    cannotKeep();
                }
                out += bytes;
            }
        }
        return out;
    }
    // An ID3v2.3 tag keeps its frames byte for byte, in their order; a frame that the write
    // changes takes TagLib's rendering of the new value in its place, new frames go last.
    const std::vector<Id3Frame> ours = framesOfV23(rendered);
    std::vector<bool> taken(ours.size(), false);
    auto changed = [&](const Id3Frame& f) {
        return changes(native, QString::fromLatin1(f.id), keyOf(f.id, f.fields));
    };
    QByteArray out;
    auto putChanged = [&](const QByteArray& id) {
        for (size_t i = 0; i < ours.size(); ++i) {
            if (!taken[i] && (id.isEmpty() || ours[i].id == id) && changed(ours[i])) {
                out += v23FrameBytes(ours[i], 3);
                taken[i] = true;
            }
        }
    };
    for (const Id3Frame& f : old.frames) {
        const bool keep = f.readable ? !changed(f) : keepsUnread(f);
        if (keep) {
            out += v23FrameBytes(f, 3);
        } else {
            putChanged(f.id);
        }
    }
    putChanged({});
    return out;
}

void TagComponent::WriteID3v2(const QString& path) {
    // The ID3v1 tag just written into the same file and this tag form one change, under one lock:
    // when this write fails, that one is undone too, so that the two tags stay in step.
    recordingRefusal([&] {
        const QString native = nativeOf(path);
        // The ID3v1 half went into the file this path named then: moved, renamed or replaced
        // since, it is taken back and the save refused, not its second half written elsewhere.
        m_pending.requireSameFile(native, path);
        std::unique_ptr<InPlaceChange> change = m_pending.takeChange(native);
        std::optional<PendingSave::ID3v1Tag> v1 = m_pending.takeID3v1(native);
        try {
            // The save's ID3v1 write was refused (another change under way, its journal refused,
            // no room...): the whole save is refused, not its second half written alone.
            m_pending.raiseIfRefused(native, path);
            if (change) {
                // Another program's write since the ID3v1 write stops the save before it reads.
                change->requireUnchangedByAnother();
            }
            writeID3v2(path, change, v1, m_pending.lockOf(existingFile(path), path));
        } catch (const ControlError&) {
            if (change) {
                try {
                    change->rollBack();
                } catch (const ControlError&) {
                    // Its journal stays: the next reading of the file puts the old bytes back.
                }
            }
            change.reset();
            m_pending.dropLock();
            throw;
        }
        change.reset();
        m_pending.dropLock();
    });
}

void TagComponent::writeID3v2(const QString& path, std::unique_ptr<InPlaceChange>& change,
                              const std::optional<PendingSave::ID3v1Tag>& v1, SaveLock& lock) {
    Writable w = openForWrite(path, change != nullptr);
    if (v1 && !sameFileUnchanged(w.read, v1->asRead)) {
        // Another program wrote the sound since this save read it for its ID3v1 tag: neither
        // tag is written, and the sound stays as that program left it.
        raiseRefusal(SaveRefusal::ChangedMeanwhile, path,
                     QStringLiteral("another program wrote the file during the save; it is left "
                                    "as it is"));
    }
    // Bytes of the sound the new version keeps after its ID3v2 tag: up to its old ID3v1 tag when
    // the save's new one replaces it.
    const qint64 audioEnd = v1 ? v1->keptEnd : w.start.size;
    const QByteArray v1Bytes = v1 ? v1->bytes : QByteArray();
    if (w.file->hasID3v2Tag() && w.start.tagEnd == 0) {
        changeCopy(
            w, path,
            [&](TagLib::MPEG::File& copy) {
                applyFrames(copy.ID3v2Tag(true));
                return copy.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                                 TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate);
            },
            lock, change.get(),
            [&](const QByteArray& copyName) {
                if (v1) {
                    replaceTailOf(copyName, w.start.size - audioEnd, v1Bytes, path);
                }
            });
        return;
    }
    const qint64 oldSize = w.start.tagEnd;
    const Id3Tag old = parseId3Tag(oldSize > 0 ? readTagBytes(w.native) : QByteArray());
    if (old.opaque) {
        raiseRefusal(SaveRefusal::FramesNotKept, path,
                     QStringLiteral("frames that cannot be kept"));
    }
    if (old.version == 3 && !changesAnything(w.native)) {
        // Nothing held differs from what the file held when read: its tag stays byte for byte,
        // codings that some readers misread included. (An ID3v2.4 tag is still written in its
        // ID3v2.3 forms, which every reader of ours reads.)
        if (change) {
            change->commit();
        }
        if (v1) {
            replaceBeside(w.native, path, w.read, {}, 0, audioEnd, v1Bytes, nullptr, lock);
        }
        return;
    }
    // TagLib reads the plain form of an ID3v2.3 or 2.4 tag, not the file's (see PlainTag).
    std::unique_ptr<TagLib::ID3v2::Tag> plain;
    TagLib::ID3v2::Tag* tag = w.file->ID3v2Tag(true);
    if (old.version >= 3) {
        plain = std::make_unique<PlainTag>(plainTag(old));
        tag = plain.get();
    }
    const QByteArray data =
        v23TagOf(framesToWrite(w.native, path, old, tag), oldSize, w.start.size);
    // (A kept ID3v1 tag goes only into a new version: the folder took new files when it was kept.)
    if (!change && (v1 || savesBeside(w.native))) {
        // The whole new version beside the sound, both tags of the save in it, renamed over the
        // sound: a kill leaves the old file or the new one, and no journal.
        const bool sameTag =
            data.size() == oldSize && (oldSize == 0 || data == readTagBytes(w.native));
        if (!sameTag || v1) {
            replaceBeside(w.native, path, w.read, data, oldSize, audioEnd, v1Bytes, nullptr, lock);
        }
        return;
    }
    if (oldSize > 0 && data.size() == oldSize) {
        if (!change) {
            change = std::make_unique<InPlaceChange>(w.native, path, &w.read);
        }
        change->write(0, data);
        change->commit();
    } else if (oldSize > 0 || !data.isEmpty()) {
        replaceBeside(w.native, path, w.read, data, oldSize, w.start.size, {}, change.get(), lock);
    }
}

void TagComponent::WriteID3v1(const QString& path) {
    recordingRefusal([&] {
        m_pending.finish();
        try {
            // Held until the ID3v2 write of the same file that follows has written its tag.
            writeID3v1(path, m_pending.lockOf(existingFile(path), path));
        } catch (const ControlError& e) {
            m_pending.finish();
            // The ID3v2 write of the same file that follows is refused alike.
            m_pending.refuse(nativeOf(path), e);
            throw;
        }
    });
}

void TagComponent::writeID3v1(const QString& path, SaveLock& lock) {
    Writable w = openForWrite(path);
    const bool had = w.file->hasID3v1Tag();
    TagLib::ID3v1::Tag* tag = w.file->ID3v1Tag(true);
    tag->setTitle(toTag(latin1Approximation(m_v1Title, 30)));
    tag->setArtist(toTag(latin1Approximation(m_v1Artist, 30)));
    tag->setAlbum(toTag(latin1Approximation(m_v1Album, 30)));
    tag->setYear(m_v1Year.trimmed().toUInt());
    tag->setComment(toTag(latin1Approximation(m_v1Fifth, 28)));
    // As TagLib does, an empty ID3v1 tag is not written: the file keeps none.
    if (tag->isEmpty()) {
        if (had && savesBeside(w.native)) {
            m_pending.keepID3v1({w.native, path, w.read, w.start.size - 128, {}});
            reportChangeStep(ChangeStep::ID3v1Kept);
        } else if (had) {
            replaceBeside(w.native, path, w.read, {}, 0, w.start.size - 128, {}, nullptr, lock);
        }
        return;
    }
    const TagLib::ByteVector rendered = tag->render();
    const QByteArray data(rendered.data(), static_cast<qsizetype>(rendered.size()));
    if (savesBeside(w.native)) {
        // Kept for the ID3v2 write that follows, which puts both tags in one new version of the
        // sound; a tag the file already holds byte for byte is no change.
        const qint64 keptEnd = had ? w.start.size - data.size() : w.start.size;
        if (!had || bytesAt(w.native, keptEnd, data.size()) != data) {
            m_pending.keepID3v1({w.native, path, w.read, keptEnd, data});
        }
        reportChangeStep(ChangeStep::ID3v1Kept);
        return;
    }
    // Written at once, and left open: an ID3v2 write of the same file that follows makes one
    // change of both (a kill between the two puts this one back too, and a file replaced by the
    // ID3v2 write leaves its other links as they were). Any other call closes it.
    auto change = std::make_unique<InPlaceChange>(w.native, path, &w.read);
    change->write(had ? w.start.size - data.size() : w.start.size, data);
    m_pending.keepChange(std::move(change));
}

void TagComponent::RemoveTagsA(const QString& path) {
    m_pending.finish();
    recordingRefusal([&] {
        SaveLock lock(existingFile(path), path);
        Writable w = openForWrite(path);
        if (w.start.tagEnd > 0) {
            replaceBeside(w.native, path, w.read, {}, w.start.tagEnd, w.start.size, {}, nullptr,
                          lock);
        } else if (w.file->hasID3v2Tag()) {
            changeCopy(
                w, path,
                [](TagLib::MPEG::File& copy) { return copy.strip(TagLib::MPEG::File::ID3v2); },
                lock);
        }
    });
}

void TagComponent::RemoveTagsB(const QString& path) {
    m_pending.finish();
    recordingRefusal([&] {
        SaveLock lock(existingFile(path), path);
        Writable w = openForWrite(path);
        if (w.file->hasID3v1Tag()) {
            replaceBeside(w.native, path, w.read, {}, 0, w.start.size - 128, {}, nullptr, lock);
        }
    });
}

void TagComponent::RemoveTagsC(const QString& path) {
    m_pending.finish();
    recordingRefusal([&] {
        SaveLock lock(existingFile(path), path);
        Writable w = openForWrite(path);
        if (w.file->hasAPETag()) {
            changeCopy(
                w, path,
                [](TagLib::MPEG::File& copy) { return copy.strip(TagLib::MPEG::File::APE); }, lock);
        }
    });
}

} // namespace platform::tags

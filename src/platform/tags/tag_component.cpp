#include "platform/tags/tag_component.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>
#include <algorithm>
#include <array>
#include <memory>

#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unknownframe.h>
#include <taglib/urllinkframe.h>

#include "platform/controls/control_error.h"
#include "platform/win/paths.h"

namespace platform::tags {

namespace {

using platform::controls::ControlError;

constexpr int32_t kFileNotFound = 53;
constexpr int32_t kFileAccessError = 75;
constexpr int32_t kSubscriptOutOfRange = 9;
// How far after the ID3v2 tag the first MPEG frame header is looked for.
constexpr qint64 kHeaderSearch = 64 * 1024;
constexpr int kUfidMaxBytes = 64;

[[noreturn]] void raiseNotFound(const QString& path) {
    throw ControlError(kFileNotFound, QStringLiteral("File not found: %1").arg(path));
}
[[noreturn]] void raiseAccess(const QString& path, const QString& why) {
    throw ControlError(kFileAccessError,
                       QStringLiteral("Path/File access error: %1 (%2)").arg(path, why));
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

// ---- Reading frames from the tag's own bytes -------------------------------------------------
// TagLib upgrades ID3v2.3 frames as it reads them (TYER and TDAT into TDRC, "(101)" genres into
// names) and gives no text for UFID and USER; a reader of the file sees what was written, so the
// text frames are read here from the raw bytes.

uint32_t bigEndian(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | u[3];
}
uint32_t syncSafe(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t{u[0] & 0x7Fu} << 21) | (uint32_t{u[1] & 0x7Fu} << 14) |
           (uint32_t{u[2] & 0x7Fu} << 7) | (u[3] & 0x7Fu);
}

QByteArray removeUnsynchronisation(const QByteArray& data) {
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        if (static_cast<unsigned char>(data[i]) == 0xFF && i + 1 < data.size() &&
            data[i + 1] == 0) {
            ++i;
        }
    }
    return out;
}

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

std::vector<RawFrame> readRawFrames(const QString& native) {
    std::vector<RawFrame> frames;
    QFile f(native);
    if (!f.open(QIODevice::ReadOnly)) {
        return frames;
    }
    const QByteArray header = f.read(10);
    if (header.size() < 10 || !header.startsWith("ID3")) {
        return frames;
    }
    const int major = header[3];
    const int flags = static_cast<unsigned char>(header[5]);
    QByteArray tag = f.read(syncSafe(header.constData() + 6));
    if (major < 3 || major > 4) {
        return frames;
    }
    if (major == 3 && (flags & 0x80) != 0) {
        tag = removeUnsynchronisation(tag);
    }
    qsizetype at = 0;
    if ((flags & 0x40) != 0 && tag.size() >= 4) {
        at = major == 3 ? 4 + bigEndian(tag.constData()) : syncSafe(tag.constData());
    }
    while (at + 10 <= tag.size() && tag[at] != 0) {
        const QString id = QString::fromLatin1(tag.mid(at, 4));
        const qsizetype size =
            major == 3 ? bigEndian(tag.constData() + at + 4) : syncSafe(tag.constData() + at + 4);
        const int frameFlags = static_cast<unsigned char>(tag[at + 9]);
        QByteArray body = tag.mid(at + 10, size);
        at += 10 + size;
        // Compressed or encrypted frames are left to TagLib's own reading.
        const int packed = major == 3 ? 0xC0 : 0x0C;
        if ((frameFlags & packed) != 0 || body.isEmpty()) {
            continue;
        }
        if (major == 4 && (frameFlags & 0x02) != 0) {
            body = removeUnsynchronisation(body);
        }
        // An ID3v2.4 data length indicator stands before the frame's fields.
        if (major == 4 && (frameFlags & 0x01) != 0) {
            body = body.mid(4);
        }
        if (body.isEmpty()) {
            continue;
        }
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
            continue;
        }
        frames.push_back(frame);
    }
    return frames;
}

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
        return 10 + syncSafe(head.constData() + 6) + (footer ? 10 : 0);
    }
    return 0;
}

QByteArray readHead(const QString& native) {
    QFile f(native);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray start = f.read(10);
    const qint64 end = id3v2End(start);
    if (end > 0) {
        f.seek(end);
        return QByteArray(end, '\0') + f.read(kHeaderSearch);
    }
    return start + f.read(kHeaderSearch - start.size());
}

// 75 when the file holds no MPEG audio: TagLib would put an ID3v2 tag before any other sound
// format, which its readers then refuse.
void requireMpeg(const QString& native, const QString& path) {
    if (!readMpegHeader(readHead(native)).valid) {
        raiseAccess(path, QStringLiteral("no MPEG audio"));
    }
}

void mustSave(bool saved, const QString& path) {
    if (!saved) {
        raiseAccess(path, QStringLiteral("cannot write"));
    }
}

// Opens an existing MPEG file for writing; 53 or 75 when it cannot.
std::unique_ptr<TagLib::MPEG::File> openForWrite(const QString& path) {
    const QString native = existingFile(path);
    requireMpeg(native, path);
    if (!QFileInfo(native).isWritable()) {
        raiseAccess(path, QStringLiteral("read-only"));
    }
    auto file = std::make_unique<TagLib::MPEG::File>(QFile::encodeName(native).constData(), false);
    if (!file->isValid()) {
        raiseAccess(path, QStringLiteral("unreadable"));
    }
    return file;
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
    MpegHeader result;
    const qint64 start = id3v2End(head);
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
        if (firstFrame.contains("Xing") || firstFrame.contains("Info") ||
            firstFrame.contains("VBRI")) {
            chosen = second;
        }
        static const std::array<QString, 4> kModes{
            QStringLiteral("Stereo"), QStringLiteral("Joint Stereo"),
            QStringLiteral("Dual Channel"), QStringLiteral("Mono")};
        static const std::array<QString, 4> kEmphasis{QStringLiteral("None"),
                                                      QStringLiteral("50/15 ms"), QString(),
                                                      QStringLiteral("CCIT J.17")};
        result.valid = true;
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
    clearFileFacts();
    const QString native = existingFile(path);
    QFile probe(native);
    if (!probe.open(QIODevice::ReadOnly)) {
        raiseAccess(path, QStringLiteral("unreadable"));
    }
    probe.close();
    m_fileSize = QFileInfo(native).size();

    const MpegHeader header = readMpegHeader(readHead(native));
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
    m_pictures.m_items.clear();
    m_comments.m_items.clear();
    if (!m_hasId3v2) {
        return;
    }
    for (const RawFrame& raw : readRawFrames(native)) {
        m_touched.insert(raw.id);
        // Of several TXXX or WXXX frames, the one without a description is the program's own.
        const bool described = raw.id == u"TXXX" || raw.id == u"WXXX";
        if (m_frames.contains(raw.id) && (!described || !raw.description.isEmpty())) {
            continue;
        }
        if (!raw.text.isEmpty()) {
            m_frames[raw.id] = raw.text;
        }
    }
    TagLib::ID3v2::Tag* v2 = file.ID3v2Tag();
    for (TagLib::ID3v2::Frame* frame : v2->frameList("APIC")) {
        auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (apic == nullptr) {
            continue;
        }
        TagPicture p;
        const TagLib::ByteVector bytes = apic->picture();
        p.m_data = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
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
}

void TagComponent::WriteID3v2(const QString& path) {
    auto file = openForWrite(path);
    TagLib::ID3v2::Tag* tag = file->ID3v2Tag(true);

    // TagLib has upgraded the date frames it read into TDRC; the dates in memory replace it.
    const bool datesHeld = m_touched.contains(QStringLiteral("TYER")) ||
                           m_touched.contains(QStringLiteral("TDAT")) ||
                           m_touched.contains(QStringLiteral("TIME"));
    TagLib::ID3v2::FrameList doomed;
    for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
        const QString id = QString::fromLatin1(frame->frameID().data(), 4);
        bool replace = m_touched.contains(id) || id == u"APIC" || id == u"COMM" ||
                       (id == u"TDRC" && datesHeld);
        if (id == u"TXXX") {
            auto* f = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
            replace = f != nullptr && f->description().isEmpty();
        } else if (id == u"WXXX") {
            auto* f = dynamic_cast<TagLib::ID3v2::UserUrlLinkFrame*>(frame);
            replace = f != nullptr && f->description().isEmpty();
        } else if (id == u"UFID") {
            auto* f = dynamic_cast<TagLib::ID3v2::UniqueFileIdentifierFrame*>(frame);
            replace = f != nullptr && f->owner() == kUfidOwner;
        }
        if (replace) {
            doomed.append(frame);
        }
    }
    for (TagLib::ID3v2::Frame* frame : doomed) {
        tag->removeFrame(frame, true);
    }

    for (const auto& [id, text] : m_frames) {
        const TagLib::ByteVector frameId(id.toLatin1().constData(), 4);
        if (id == u"TXXX") {
            auto* f = new TagLib::ID3v2::UserTextIdentificationFrame(encodingFor(text));
            f->setDescription(TagLib::String());
            f->setText(toTag(text));
            tag->addFrame(f);
        } else if (id == u"WXXX") {
            auto* f = new TagLib::ID3v2::UserUrlLinkFrame(TagLib::String::Latin1);
            f->setDescription(TagLib::String());
            f->setUrl(toTag(text));
            tag->addFrame(f);
        } else if (id == u"UFID") {
            QByteArray identifier = text.toUtf8().left(kUfidMaxBytes);
            tag->addFrame(new TagLib::ID3v2::UniqueFileIdentifierFrame(
                kUfidOwner, TagLib::ByteVector(identifier.constData(),
                                               static_cast<unsigned int>(identifier.size()))));
        } else if (id == u"USER") {
            // TagLib has no terms-of-use frame class: the frame is built from its bytes.
            TagLib::ByteVector body;
            const TagLib::String::Type enc = encodingFor(text);
            body.append(static_cast<char>(enc == TagLib::String::Latin1 ? 0 : 1));
            body.append(TagLib::ByteVector("fre", 3));
            body.append(toTag(text).data(enc));
            TagLib::ByteVector raw("USER", 4);
            // A frame built from bytes reads its header as ID3v2.4 (sizes synch-safe).
            raw.append(TagLib::ID3v2::SynchData::fromUInt(body.size()));
            raw.append(TagLib::ByteVector(2, '\0'));
            raw.append(body);
            tag->addFrame(new TagLib::ID3v2::UnknownFrame(raw));
        } else if (id.startsWith(u'W')) {
            auto* f = new TagLib::ID3v2::UrlLinkFrame(frameId);
            f->setUrl(toTag(text));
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
    mustSave(file->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3,
                        TagLib::File::DoNotDuplicate),
             path);
}

void TagComponent::WriteID3v1(const QString& path) {
    auto file = openForWrite(path);
    TagLib::ID3v1::Tag* tag = file->ID3v1Tag(true);
    tag->setTitle(toTag(m_v1Title));
    tag->setArtist(toTag(m_v1Artist));
    tag->setAlbum(toTag(m_v1Album));
    tag->setYear(m_v1Year.trimmed().toUInt());
    tag->setComment(toTag(m_v1Fifth));
    mustSave(file->save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v3,
                        TagLib::File::DoNotDuplicate),
             path);
}

void TagComponent::RemoveTagsA(const QString& path) {
    mustSave(openForWrite(path)->strip(TagLib::MPEG::File::ID3v2), path);
}

void TagComponent::RemoveTagsB(const QString& path) {
    mustSave(openForWrite(path)->strip(TagLib::MPEG::File::ID3v1), path);
}

void TagComponent::RemoveTagsC(const QString& path) {
    mustSave(openForWrite(path)->strip(TagLib::MPEG::File::APE), path);
}

} // namespace platform::tags

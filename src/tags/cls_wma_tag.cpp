/*
 * Finds the ASF header of a Windows Media Audio file, walks the objects inside it and keeps their
 * text as name and value entries. ReadWMATags does the walk: an ObjectReader bounded by the
 * object's end fetches the bytes, ByteArrayToGUID tells the kinds of object apart and appendEntry
 * stores the result. The lookups then work on those entries without touching the file. Numbers and
 * characters are little-endian on disk and are put together byte by byte. GUID text is built in a
 * buffer of the instance, so even that conversion changes its state.
 */
#include "tags/cls_wma_tag.h"

#include <QFile>
#include <array>
#include <optional>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace {

const QString kWmaTagModule = u"Cls_WMATag:"_s;

const QString kHeaderObject = u"75B22630-668E-11CF-A6D9-00AA0062CE6C"_s;
const QString kContentDescriptionObject = u"75B22633-668E-11CF-A6D9-00AA0062CE6C"_s;
const QString kExtendedContentDescriptionObject = u"D2D0A440-E307-11D2-97F0-00A0C95EA850"_s;

// The Header Object is looked for at every offset below this one.
constexpr qint64 kHeaderSearchEnd = 2000;
// GUID (16), object size (8), number of objects (4) and two reserved bytes.
constexpr qint64 kHeaderHeadSize = 30;
// GUID (16), object size (8) and the five two-byte field lengths of a Content Description Object.
constexpr qint64 kObjectHeadSize = 34;
// GUID (16), object size (8) and the two-byte number of descriptors.
constexpr qint64 kExtendedHeadSize = 26;
// Every ASF object holds at least its GUID and its size.
constexpr quint64 kSmallestObject = 24;
constexpr uint16_t kUnicodeString = 0;

// The casts to uint8_t keep a byte above 0x7F from being sign-extended over the other half. Bytes
// 34 12 give 0x1234.
uint16_t word(const QByteArray& b, qsizetype at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

uint32_t dword(const QByteArray& b, qsizetype at) {
    return static_cast<uint32_t>(word(b, at)) | static_cast<uint32_t>(word(b, at + 2)) << 16;
}

uint64_t qword(const QByteArray& b, qsizetype at) {
    return static_cast<uint64_t>(dword(b, at)) | static_cast<uint64_t>(dword(b, at + 4)) << 32;
}

std::span<const std::byte, 16> guidBytes(const QByteArray& b, qsizetype at) {
    return std::span<const std::byte, 16>(reinterpret_cast<const std::byte*>(b.constData() + at),
                                          16);
}

// Reads of one object of the file, none of which may pass the object's end.
class ObjectReader {
public:
    ObjectReader(QFile& file, qint64 position, qint64 end)
        : m_file(file)
        , m_position(position)
        , m_end(end) {}

    // The position moves only after a full read, so a failed call leaves the reader where it was.
    // A count that passes the object's end is refused before the file is touched.
    std::optional<QByteArray> bytes(qint64 count) {
        if (count < 0 || m_position + count > m_end || !m_file.seek(m_position)) {
            return std::nullopt;
        }
        QByteArray b = m_file.read(count);
        if (b.size() != count) {
            return std::nullopt;
        }
        m_position += count;
        return b;
    }

    std::optional<uint16_t> number() {
        const std::optional<QByteArray> b = bytes(2);
        return b ? std::optional<uint16_t>(word(*b, 0)) : std::nullopt;
    }

    qint64 position() const { return m_position; }

private:
    QFile& m_file;
    qint64 m_position;
    qint64 m_end;
};

} // namespace

QString Cls_WMATag::UnicodeStr(std::span<const std::byte> bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() / 2));
    for (size_t j = 0; j + 1 < bytes.size(); j += 2) {
        text.append(QChar(static_cast<char16_t>(static_cast<unsigned>(bytes[j]) |
                                                static_cast<unsigned>(bytes[j + 1]) << 8)));
    }
    return text;
}

QString Cls_WMATag::AppendString(const QString& text, bool takeResult) {
    if (!text.isEmpty()) {
        m_buffer += text;
        return {};
    }
    if (takeResult) {
        return m_buffer;
    }
    m_buffer.clear();
    return {};
}

QString Cls_WMATag::ByteArrayToGUID(std::span<const std::byte, 16> bytes) {
    // The first three groups are stored lowest byte first, so their bytes are reversed; the last
    // eight stay in order. Bytes 30 26 B2 75 give "75B22630". A hyphen goes before output bytes 4,
    // 6, 8 and 10.
    constexpr std::array<int, 16> kOrder{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < kOrder.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            AppendString(u"-"_s, false);
        }
        AppendString(u"%1"_s
                         .arg(static_cast<unsigned>(bytes[static_cast<size_t>(kOrder[i])]), 2, 16,
                              QChar(u'0'))
                         .toUpper(),
                     false);
    }
    // Taking the text does not empty the buffer; the second call does, or the next GUID would be
    // appended to this one.
    const QString guid = AppendString(QString(), true);
    AppendString(QString(), false);
    return guid;
}

void Cls_WMATag::appendEntry(const QString& name, const QString& value) {
    if (m_count >= kMaxEntries) {
        return;
    }
    const QString entry = name + QChar(u'\0') + value;
    // A new read resets only the count, so old strings may remain in the list. Their slots are
    // overwritten first, and whatever lies at or past `m_count` is not an entry.
    if (m_entries.size() > m_count) {
        m_entries[m_count] = entry;
    } else {
        m_entries.append(entry);
    }
    ++m_count;
}

QString Cls_WMATag::TagByDescriptor(const QString& Chaine) const {
    const QString wanted = Chaine.toLower();
    QString entryValue;
    for (int16_t i = 0; i < m_count; ++i) {
        const QString& entry = m_entries[i];
        // The first null character separates name from value, so a value may hold nulls of its
        // own.
        const qsizetype separatorAt = entry.indexOf(QChar(u'\0'));
        if (entry.left(separatorAt).toLower() == wanted) {
            entryValue = entry.mid(separatorAt + 1);
        }
    }
    return entryValue;
}

QStringList Cls_WMATag::TagDescriptors() const {
    QStringList names;
    for (int16_t i = 0; i < m_count; ++i) {
        names.append(m_entries[i].left(m_entries[i].indexOf(QChar(u'\0'))));
    }
    return names;
}

bool Cls_WMATag::ReadWMATags() {
    common::ErrorScope scope(kWmaTagModule + u"ReadWMATags"_s);
    if (m_filename.isEmpty()) {
        return false;
    }
    // Reset before the file is opened, so a file that cannot be opened leaves no entries of the
    // previous one.
    m_count = 0;
    QFile file(platform::win::toNativePath(m_filename));
    // ReadOnly never creates the file.
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    // Reads 2029 bytes, so that a header starting at the last offset tried, 1999, still has its 30
    // bytes in memory.
    const QByteArray debut = file.read(kHeaderSearchEnd + kHeaderHeadSize - 1);
    qint64 headerAt = -1;
    for (qint64 at = 0; at < kHeaderSearchEnd && at + kHeaderHeadSize <= debut.size(); ++at) {
        if (ByteArrayToGUID(guidBytes(debut, at)) == kHeaderObject) {
            headerAt = at;
            break;
        }
    }
    if (headerAt < 0) {
        return false;
    }
    const auto objectCount = static_cast<int32_t>(dword(debut, headerAt + 24));

    // A text field of `length` bytes: its characters before the two-byte terminator.
    auto champ = [&](ObjectReader& r, uint16_t length) -> std::optional<QString> {
        const std::optional<QByteArray> b = r.bytes(length);
        if (!b) {
            return std::nullopt;
        }
        // The reader has moved past the whole field, while the text leaves out the two terminator
        // bytes: a length of 12 gives five characters. A length of 0 or 1 gives an empty text.
        const auto usefulBytes = length >= 2 ? static_cast<size_t>(length - 2) : size_t{0};
        return UnicodeStr(std::as_bytes(std::span(b->constData(), usefulBytes)));
    };

    qint64 position = headerAt + kHeaderHeadSize;
    for (int32_t n = 0; n < objectCount; ++n) {
        ObjectReader reader(file, position, size);
        const std::optional<QByteArray> objectHead = reader.bytes(kObjectHeadSize);
        if (!objectHead) {
            break;
        }
        const uint64_t objectSize = qword(*objectHead, 16);
        // Compared unsigned, before the cast to qint64, so a huge size cannot turn negative. The
        // lower limit also makes the walk advance: a size of 0 would keep it on the same object.
        if (objectSize < kSmallestObject || objectSize > static_cast<uint64_t>(size - position)) {
            break;
        }
        const qint64 fin = position + static_cast<qint64>(objectSize);
        const QString guid = ByteArrayToGUID(guidBytes(*objectHead, 0));
        // Carries a short read out of the step, since the lambda cannot break the loop around it.
        bool complete = true;
        scope.step([&] {
            if (guid == kContentDescriptionObject) {
                // The field texts follow the 34-byte head in the order of their lengths, title
                // first. The title has to be read for the reader to stand at the author.
                ObjectReader r(file, position + kObjectHeadSize, fin);
                const uint16_t title = word(*objectHead, 24);
                const uint16_t author = word(*objectHead, 26);
                if (title != 0) {
                    const std::optional<QString> t = champ(r, title);
                    complete = t.has_value();
                    if (complete) {
                        appendEntry(u"WM/Title"_s, *t);
                    }
                }
                if (complete && author != 0) {
                    const std::optional<QString> a = champ(r, author);
                    complete = a.has_value();
                    if (complete) {
                        appendEntry(u"WM/Artist"_s, *a);
                    }
                }
            } else if (guid == kExtendedContentDescriptionObject) {
                // Starts again at the object's first byte, because this head is 26 bytes long and
                // the descriptors begin inside the 34 already read.
                ObjectReader r(file, position, fin);
                const std::optional<QByteArray> head = r.bytes(kExtendedHeadSize);
                complete = head.has_value();
                const uint16_t descriptorCount = complete ? word(*head, 24) : 0;
                for (uint16_t d = 0; complete && d < descriptorCount; ++d) {
                    // A descriptor is name length, name, type, value length and value. Each read
                    // depends on the one before, so the first failure empties all that follow and
                    // ends the loop.
                    std::optional<uint16_t> length = r.number();
                    const std::optional<QString> entryName =
                        length ? champ(r, *length) : std::nullopt;
                    const std::optional<uint16_t> type = entryName ? r.number() : std::nullopt;
                    length = type ? r.number() : std::nullopt;
                    const std::optional<QString> entryValue =
                        length ? champ(r, *length) : std::nullopt;
                    complete = entryValue.has_value();
                    // Values of other types are read too, since the next descriptor starts after
                    // them, but they are not kept.
                    if (complete && *type == kUnicodeString) {
                        appendEntry(*entryName, *entryValue);
                    }
                }
            }
        });
        if (!complete) {
            break;
        }
        // Goes by the declared size, not by the bytes consumed, so unread fields and unknown
        // objects are skipped whole.
        position = fin;
        Lib_Main::DoEvents();
    }
    return true;
}

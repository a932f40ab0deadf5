/*
 * Turns key descriptions into the 160-byte creation buffer and back, and cuts key bytes out of
 * records. makeCreateBuffer writes the layout that parseFileSpec reads, and a KeyDef of the parsed
 * shape then tells the value functions which bytes to take. Those functions check no bounds: they
 * rely on segments that lie inside the record, as parseFileSpec makes sure. indexValue and
 * searchValue fold through the same table, so a caller's key compares byte for byte with the
 * index.
 */
#include "platform/btrieve/file_spec.h"

#include <QtEndian>
#include <array>

namespace platform::btrieve {

namespace {

int16_t readInt16(const QByteArray& buffer, int offset) {
    // Two bytes copied out first: the compiler cannot tell that the caller checked the size.
    const std::array<char, 2> bytes{buffer.at(offset), buffer.at(offset + 1)};
    // The value is signed: stored bytes FF FF read as -1, which parseFileSpec's range checks then
    // refuse as a length or count.
    return qFromLittleEndian<int16_t>(bytes.data());
}

void writeInt16(QByteArray& buffer, int offset, int16_t value) {
    qToLittleEndian(value, buffer.data() + offset);
}

constexpr std::array<unsigned char, 256> makeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    }
    // Every byte starts as itself, so digits, signs and letters without a pair here stay
    // unchanged.
    for (int c = 'a'; c <= 'z'; ++c) {
        table[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 0x20);
    }
    // à..þ fold onto À..Þ, except ÷ (0xF7) whose place in the upper row is ×.
    for (int c = 0xE0; c <= 0xFE; ++c) {
        if (c != 0xF7) {
            table[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 0x20);
        }
    }
    // These pairs are not 0x20 apart: 0x9A less 0x20 would give 0x7A, the letter z.
    table[0x9A] = 0x8A; // š Š
    table[0x9C] = 0x8C; // œ Œ
    table[0x9E] = 0x8E; // ž Ž
    table[0xFF] = 0x9F; // ÿ Ÿ
    return table;
}

constexpr std::array<unsigned char, 256> kUpper = makeUpperTable();

void appendSegment(QByteArray& out, const KeySegment& segment, const char* bytes, bool fold) {
    const qsizetype start = out.size();
    out.append(bytes, segment.length);
    if (fold && segment.caseInsensitive) {
        // Fetched after the append, which may move the buffer. Folding begins at `start`, so
        // earlier segments keep their own case rule.
        char* data = out.data() + start;
        for (int32_t i = 0; i < segment.length; ++i) {
            // Through unsigned char, since a plain char may be signed and 0xE9 would then index
            // before the table.
            data[i] = static_cast<char>(kUpper[static_cast<unsigned char>(data[i])]);
        }
    }
}

} // namespace

unsigned char ansiUpper(unsigned char byte) {
    return kUpper[byte];
}

QByteArray makeCreateBuffer(int16_t recordLength, int16_t pageSize, int16_t keyCount,
                            std::span<const SegmentSpec> segments, int16_t fileFlags) {
    QByteArray buffer(kCreateBufferSize, '\0');
    writeInt16(buffer, 0, recordLength);
    writeInt16(buffer, 2, pageSize);
    writeInt16(buffer, 4, keyCount);
    writeInt16(buffer, 10, fileFlags);
    // The first 16 bytes are the file's own entry: 160 / 16 - 1 leaves 9 for segments, at offsets
    // 16 to 144.
    constexpr std::size_t kEntries = kCreateBufferSize / kSpecEntrySize - 1;
    for (std::size_t i = 0; i < segments.size() && i < kEntries; ++i) {
        const int base = kSpecEntrySize * static_cast<int>(i + 1);
        writeInt16(buffer, base, segments[i].position);
        writeInt16(buffer, base + 2, segments[i].length);
        writeInt16(buffer, base + 4, segments[i].flags);
    }
    return buffer;
}

std::optional<FileSpec> parseFileSpec(const QByteArray& buffer) {
    // This one check covers every read below, as `entry` never passes the ninth slot. Bytes beyond
    // the fixed size are ignored.
    if (buffer.size() < kCreateBufferSize) {
        return std::nullopt;
    }
    FileSpec spec;
    spec.recordLength = readInt16(buffer, 0);
    spec.pageSize = readInt16(buffer, 2);
    const int16_t keyCount = readInt16(buffer, 4);
    if (spec.recordLength <= 0 || keyCount < 0 || keyCount > kMaxKeys) {
        return std::nullopt;
    }
    constexpr int kEntries = kCreateBufferSize / kSpecEntrySize - 1;
    // Counts on across keys, as their segments share one run of entries: two keys, the first of
    // two segments, use entries 0, 1 and 2.
    int entry = 0;
    for (int k = 0; k < keyCount; ++k) {
        KeyDef key;
        bool more = true;
        while (more) {
            if (entry >= kEntries) {
                return std::nullopt;
            }
            const int base = kSpecEntrySize * (entry + 1);
            const int16_t position = readInt16(buffer, base);
            const int16_t length = readInt16(buffer, base + 2);
            const int16_t flags = readInt16(buffer, base + 4);
            ++entry;
            // Positions count from 1. In a record of 100 bytes, position 91 with length 10 ends at
            // 100 and passes; position 92 ends at 101 and is refused.
            if (position < 1 || length < 1 || position - 1 + length > spec.recordLength) {
                return std::nullopt;
            }
            key.segments.push_back({.offset = position - 1,
                                    .length = length,
                                    .caseInsensitive = (flags & keyflag::CaseInsensitive) != 0});
            // The flag on any one segment makes the whole key allow duplicates.
            key.duplicates = key.duplicates || (flags & keyflag::Duplicates) != 0;
            key.length += length;
            more = (flags & keyflag::Segmented) != 0;
        }
        spec.keys.push_back(std::move(key));
    }
    return spec;
}

QByteArray keyValue(const KeyDef& key, const char* record) {
    QByteArray out;
    out.reserve(key.length);
    for (const KeySegment& segment : key.segments) {
        appendSegment(out, segment, record + segment.offset, false);
    }
    return out;
}

void keyValueInto(const KeyDef& key, const char* record, QByteArray& out) {
    // Called for every record a walk hands over: the buffer keeps its size from call to call.
    out.resize(key.length);
    char* at = out.data();
    // The copies fill `out` exactly only while key.length equals the sum of the segment lengths; a
    // smaller value would write past its end.
    for (const KeySegment& segment : key.segments) {
        std::memcpy(at, record + segment.offset, static_cast<size_t>(segment.length));
        at += segment.length;
    }
}

QByteArray indexValue(const KeyDef& key, const char* record) {
    QByteArray out;
    out.reserve(key.length);
    for (const KeySegment& segment : key.segments) {
        appendSegment(out, segment, record + segment.offset, true);
    }
    return out;
}

QByteArray searchValue(const KeyDef& key, const QByteArray& keyBuffer) {
    QByteArray raw = keyBuffer.left(key.length);
    if (raw.size() < key.length) {
        raw.append(key.length - raw.size(), '\0');
    }
    QByteArray out;
    out.reserve(key.length);
    const char* bytes = raw.constData();
    for (const KeySegment& segment : key.segments) {
        appendSegment(out, segment, bytes, true);
        // The key buffer holds the segments back to back, so the step is the segment's length and
        // its offset in the record plays no part.
        bytes += segment.length;
    }
    return out;
}

} // namespace platform::btrieve

#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/btrieve/btr_constants.h"

namespace platform::btrieve {

struct KeySegment {
    int32_t offset = 0; // 0-based in the record
    int32_t length = 0;
    bool caseInsensitive = false;
};

struct KeyDef {
    std::vector<KeySegment> segments;
    bool duplicates = false;
    int32_t length = 0; // sum of the segments' lengths
};

// What the 160-byte creation buffer says of a file: its record length and its keys.
struct FileSpec {
    int32_t recordLength = 0;
    int32_t pageSize = 0;
    std::vector<KeyDef> keys;
};

// One key segment as a creation buffer states it: 1-based position, length and key flags.
struct SegmentSpec {
    int16_t position = 0;
    int16_t length = 0;
    int16_t flags = 0;
};

// The creation buffer of a file: record length, page size, key count and file flags, then one
// entry per segment in order (an all-zero segment leaves its entry blank). Segments past the
// buffer's nine entries are dropped.
[[nodiscard]] QByteArray makeCreateBuffer(int16_t recordLength, int16_t pageSize, int16_t keyCount,
                                          std::span<const SegmentSpec> segments,
                                          int16_t fileFlags = kCompressedFile);

// Reads a creation buffer: a 16-byte file specification and up to nine 16-byte key segment
// specifications (little-endian). Empty when the description cannot make a file.
[[nodiscard]] std::optional<FileSpec> parseFileSpec(const QByteArray& buffer);

// The key's value in the record, segment after segment, as stored (original case).
[[nodiscard]] QByteArray keyValue(const KeyDef& key, const char* record);
// The same into `out`, whose room is used again.
void keyValueInto(const KeyDef& key, const char* record, QByteArray& out);
// The bytes the key's index orders by: segments concatenated, case-insensitive ones folded to
// the Windows-1252 upper case.
[[nodiscard]] QByteArray indexValue(const KeyDef& key, const char* record);
// A caller's key buffer made into index bytes: cut or padded with NUL to the key's length, then
// folded like the index.
[[nodiscard]] QByteArray searchValue(const KeyDef& key, const QByteArray& keyBuffer);

// Windows-1252 upper case of one byte.
[[nodiscard]] unsigned char ansiUpper(unsigned char byte);

} // namespace platform::btrieve

/*
 * Builds, checks and reads back the level profile of a sound. On the way in, the sound is fitted
 * to whole blocks, each block gives one level byte, and the levels are cut into fixed-size records
 * that repeat the duration and total count. On the way out, contentsOf classifies the bytes and
 * levelTable gathers the levels of the records into one table counted from 1. The functions share
 * no state: they work on the byte arrays passed in, and reading or writing files is left to the
 * caller.
 */
#include "sound/level_profile.h"

#include <algorithm>

#include "common/numbers.h"

namespace sound::levelprofile {

namespace {

// The two 16-bit peak values of a block, most significant byte first, at 763-764 and 766-767.
constexpr int kLeftAt = 763;
constexpr int kRightAt = 766;
constexpr int kReservedAt = kLevelsAt + kLevelsPerRecord;

// Averages the two peaks and scales 0..65535 to 0..100: bytes 0x80 0x00 on both sides give 32768,
// then 50.0008, stored as 50.
uint8_t levelOfBlock(const uchar* block) {
    const int left = block[kLeftAt] * 256 + block[kLeftAt + 1];
    const int right = block[kRightAt] * 256 + block[kRightAt + 1];
    return static_cast<uint8_t>(common::roundHalfEven((left + right) / 2.0 * 100.0 / 65535.0));
}

// Ten digits hold any non-negative int32_t, whose maximum 2147483647 fills the field exactly, so
// the offsets after it stay fixed.
QByteArray number(qint64 value) {
    return QByteArray::number(value).rightJustified(kNumberWidth, '0');
}

// The number formed by a field's leading decimal digits; NUL characters or blanks read as 0.
qint64 readNumber(const QByteArray& bytes, int position) {
    // Ten digits can reach 9999999999, beyond int32_t, hence the wider type.
    qint64 value = 0;
    for (int k = position; k < position + kNumberWidth && k < bytes.size(); ++k) {
        const char c = bytes.at(k);
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Requires all three head fields to be full ten-digit numbers; a head shorter than 30 bytes fails
// on size before its digits are read.
bool isProfileHead(const QByteArray& head) {
    const auto decimal = [&head](int position) {
        return head.size() >= position + kNumberWidth &&
               std::all_of(head.begin() + position, head.begin() + position + kNumberWidth,
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    return decimal(kDurationAt) && decimal(kLevelCountAt) && decimal(kRecordLevelCountAt);
}

} // namespace

// Rounds to the nearest block, an exact half going to the even count: 1000 bytes give 1, 1152 give
// 2, 384 give 0.
qint64 blockCount(qint64 soundSize) {
    return static_cast<qint64>(
        common::roundHalfEven(static_cast<double>(soundSize) / static_cast<double>(kBlockSize)));
}

QByteArray levelsOf(const QByteArray& blocks) {
    QByteArray levels;
    levels.reserve(blocks.size() / kBlockSize);
    const auto* bytes = reinterpret_cast<const uchar*>(blocks.constData());
    for (qsizetype at = 0; at + kBlockSize <= blocks.size(); at += kBlockSize) {
        levels.append(static_cast<char>(levelOfBlock(bytes + at)));
    }
    return levels;
}

// left() cuts what exceeds the rounded count and resize() fills what is short: 1000 bytes become
// 768, while 1200 become 1536 with 336 zeros added.
QByteArray paddedBlocks(const QByteArray& sound) {
    QByteArray blocks = sound.left(blockCount(sound.size()) * kBlockSize);
    blocks.resize(blockCount(sound.size()) * kBlockSize, '\0');
    return blocks;
}

// Expects at most 4000 levels; more would push the record past 4096 bytes and shift those after
// it.
QByteArray record(int32_t duration, int32_t levelCount, const QByteArray& levels) {
    QByteArray r;
    r.reserve(kRecordSize);
    r += number(duration);
    r += number(levelCount);
    r += number(levels.size());
    r += levels;
    r += QByteArray(kLevelsPerRecord - levels.size(), ' ');
    r += QByteArray(kRecordSize - kReservedAt, '\0');
    return r;
}

// 9000 levels give records of 4000, 4000 and 1000, each stating the total 9000. No levels give no
// bytes at all, which contentsOf reports as Empty.
QByteArray profile(int32_t duration, const QByteArray& levels) {
    QByteArray bytes;
    for (qsizetype at = 0; at < levels.size(); at += kLevelsPerRecord) {
        bytes +=
            record(duration, static_cast<int32_t>(levels.size()), levels.mid(at, kLevelsPerRecord));
    }
    return bytes;
}

Contents contentsOf(const QByteArray& file) {
    if (file.isEmpty()) {
        return Contents::Empty;
    }
    // Tested before the size, so a foreign file of odd length counts as Other and not as a damaged
    // profile.
    if (!isProfileHead(file.left(kLevelsAt))) {
        return Contents::Other;
    }
    if (file.size() % kRecordSize != 0) {
        return Contents::Incomplete;
    }
    qint64 held = 0;
    for (qsizetype at = 0; at < file.size(); at += kRecordSize) {
        // A record's own count is capped at what it can hold, so an inflated number cannot make up
        // for missing records.
        held += std::min<qint64>(readNumber(file, static_cast<int>(at) + kRecordLevelCountAt),
                                 kLevelsPerRecord);
    }
    return held < readNumber(file, kLevelCountAt) ? Contents::Incomplete : Contents::Whole;
}

qint64 storedDuration(const QByteArray& file) {
    return readNumber(file, kDurationAt);
}

LevelTable levelTable(const QByteArray& file) {
    const qint64 records = static_cast<qint64>(
        common::roundHalfEven(static_cast<double>(file.size()) / static_cast<double>(kRecordSize)));
    // A damaged count cannot size the table beyond what the records hold.
    const qint64 count = std::min(readNumber(file, kLevelCountAt), records * kLevelsPerRecord);
    // The count was bounded as a 64-bit value before this narrowing. The extra byte is the unused
    // index 0.
    LevelTable t{static_cast<int32_t>(count), QByteArray(static_cast<qsizetype>(count) + 1, '\0')};
    qint64 filled = 0;
    for (qint64 r = 0; r < records && filled < count; ++r) {
        const QByteArray rec = file.mid(static_cast<qsizetype>(r * kRecordSize), kRecordSize);
        const qint64 held =
            std::min<qint64>(readNumber(rec, kRecordLevelCountAt), kLevelsPerRecord);
        for (qint64 j = 0; j < held && filled < count; ++j) {
            // Incremented before the store, so the first level lands at index 1. If the records
            // hold fewer levels than the count, the remaining entries stay NUL.
            ++filled;
            const qsizetype at = kLevelsAt + static_cast<qsizetype>(j);
            // The last record may be cut short, since the record count is rounded; a position past
            // its end reads as NUL and is stored as 1.
            const char level = at < rec.size() ? rec.at(at) : '\0';
            t.table[static_cast<qsizetype>(filled)] = level == '\0' ? '\1' : level;
        }
    }
    return t;
}

} // namespace sound::levelprofile

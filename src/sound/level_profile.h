#pragma once

// The level profile of a sound (".gpx"): one level (0 to 100) per 768-byte block of an MPEG-1
// audio file at 48000 Hz and 256 kbit/s, read from the two peak values the encoder leaves in
// the block's last bytes, kept in 4096-byte records of the duration, the level count, the
// record's level count, 4000 levels (blank-padded) and 66 NULs. The program's player builds and
// reads it; the demo site builder writes one for its first title.
#include <QByteArray>
#include <cstdint>

namespace sound::levelprofile {

// One block of the sound: 24 ms.
inline constexpr qint64 kBlockSize = 768;
inline constexpr int32_t kMillisecondsPerBlock = 24;
inline constexpr qint64 kRecordSize = 4096;
inline constexpr int kLevelsPerRecord = 4000;
// The three ten-digit numbers at the head of a record, then the levels.
inline constexpr int kNumberWidth = 10;
inline constexpr int kDurationAt = 0;
inline constexpr int kLevelCountAt = 10;
inline constexpr int kRecordLevelCountAt = 20;
inline constexpr int kLevelsAt = 30;

// The blocks of a sound of `soundSize` bytes: a last partial block counts when it reaches half.
[[nodiscard]] qint64 blockCount(qint64 soundSize);
// The level of each whole block of `blocks` (its size a multiple of kBlockSize).
[[nodiscard]] QByteArray levelsOf(const QByteArray& blocks);
// `sound` cut or padded with zeros to its `blockCount` blocks, as the profile reads it.
[[nodiscard]] QByteArray paddedBlocks(const QByteArray& sound);
// One record: the duration, the level count of the whole sound and up to 4000 `levels`.
[[nodiscard]] QByteArray record(int32_t duration, int32_t levelCount, const QByteArray& levels);
// The whole profile of `levels` for a sound of `duration` milliseconds.
[[nodiscard]] QByteArray profile(int32_t duration, const QByteArray& levels);

// What a ".gpx" file holds: nothing, another kind of file (".gpx" also names GPS tracks), a
// profile cut short (by a full disk or a stop before profiles were built whole: fewer levels
// than its first record states) or a whole profile.
enum class Contents { Empty, Other, Incomplete, Whole };
[[nodiscard]] Contents contentsOf(const QByteArray& file);
// The duration the first record states.
[[nodiscard]] qint64 storedDuration(const QByteArray& file);

// The level table the waveform reads: index 0 unused, then each level, a NUL read as 1. Its
// count is the first record's, bounded by what the records can hold.
struct LevelTable {
    int32_t count = 0;
    QByteArray table;
};
[[nodiscard]] LevelTable levelTable(const QByteArray& file);

} // namespace sound::levelprofile

#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/btrieve/btr_constants.h"

namespace platform::btrieve {

// The 128-byte block that identifies an open file, its current key and its current record.
using PositionBlock = std::array<std::byte, 128>;

using Engine = std::function<int16_t(int16_t operation, PositionBlock& positionBlock,
                                     QByteArray& dataBuffer, int32_t& dataLength,
                                     QByteArray& keyBuffer, int16_t keyLength, int16_t keyNumber)>;
// Tests that script the engine's statuses install their own; an empty function restores the
// real engine.
void setEngineForTests(Engine engine);
// True while a test engine is installed.
[[nodiscard]] bool engineScriptedForTests();
// The real engine, for a test engine that forces the status of some calls and passes the others
// on.
[[nodiscard]] int16_t callRealEngine(int16_t operation, PositionBlock& positionBlock,
                                     QByteArray& dataBuffer, int32_t& dataLength,
                                     QByteArray& keyBuffer, int16_t keyLength, int16_t keyNumber);

// Gets each record of a key range whole, with its key as the key buffer would hold it; answers
// whether to go on.
using RangeReader = std::function<bool(const QByteArray& record, const QByteArray& key)>;
// Reads the records of an open file whose key `keyNumber` lies from `start` to `end` (key
// buffers, compared in the key's order), in that order, in one read of the file: what a get
// greater or equal then get next calls would read, without a read of the file per record. The
// file is left on the last record handed over; while `onRecord` runs, the record it got is the
// file's current one (see currentRecordId). Status 0, or that of the failed read.
[[nodiscard]] int16_t readKeyRange(PositionBlock& positionBlock, int16_t keyNumber,
                                   const QByteArray& start, const QByteArray& end,
                                   const RangeReader& onRecord);

// The engine's id of the current record of an open file: the record the last read or write
// left current, or the one a key-range read is handing over. The engine never gives it to
// another record of the file, also once this one is deleted, so it tells a record from another
// that took its key values. 0 when the file has no current record or is not the engine's.
[[nodiscard]] int64_t currentRecordId(const PositionBlock& positionBlock);

// Where an open file stands in the engine: its key, its place in that key's order and its
// current record, as the last read or write left them.
struct FilePlace {
    int key = -1;
    bool positioned = false;
    bool current = false;
    int64_t id = 0;
    int64_t version = 0;
    QByteArray indexKey;
};
// The place of an open file of the engine (nothing for another), to be put back by
// restoreFilePlace once other calls on the same position block have moved it.
[[nodiscard]] std::optional<FilePlace> filePlace(const PositionBlock& positionBlock);
void restoreFilePlace(const PositionBlock& positionBlock, const FilePlace& place);

// Closes every open file of the record engine, a transaction rolled back, as at start.
void resetEngine();

// SQLite's own consistency check of a ".bt6" file given by its native path.
[[nodiscard]] bool checkFileIntegrity(const QString& nativePath);

} // namespace platform::btrieve

// The record engine's one entry. The data buffer is the record's byte image; the key buffer is
// Windows-1252 text; both are copied back after the call, with the data length.
[[nodiscard]] int16_t BTRCALL(int16_t operation, platform::btrieve::PositionBlock& positionBlock,
                              QByteArray& dataBuffer, int32_t& dataLength, QByteArray& keyBuffer,
                              int16_t keyLength, int16_t keyNumber);

#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform::btrieve {

// The 128-byte block that identifies an open file, its current key and its current record.
using PositionBlock = std::array<std::byte, 128>;

namespace op {
inline constexpr int16_t Open = 0;
inline constexpr int16_t Close = 1;
inline constexpr int16_t Insert = 2;
inline constexpr int16_t Update = 3;
inline constexpr int16_t Delete = 4;
inline constexpr int16_t GetEqual = 5;
inline constexpr int16_t GetNext = 6;
inline constexpr int16_t GetPrevious = 7;
inline constexpr int16_t GetGreater = 8;
inline constexpr int16_t GetGreaterOrEqual = 9;
inline constexpr int16_t GetLess = 10;
inline constexpr int16_t GetLessOrEqual = 11;
inline constexpr int16_t GetFirst = 12;
inline constexpr int16_t GetLast = 13;
inline constexpr int16_t Create = 14;
inline constexpr int16_t BeginTransaction = 19;
inline constexpr int16_t EndTransaction = 20;
inline constexpr int16_t AbortTransaction = 21;
inline constexpr int16_t GetPosition = 22;
inline constexpr int16_t GetDirect = 23;
inline constexpr int16_t BeginConcurrentTransaction = 1019;
} // namespace op

// Open modes, passed as the key number of the open call.
namespace openmode {
inline constexpr int16_t Normal = 0;
inline constexpr int16_t ReadOnly = -2;
} // namespace openmode

namespace status {
inline constexpr int16_t Success = 0;
inline constexpr int16_t InvalidOperation = 1;
inline constexpr int16_t IoError = 2;
inline constexpr int16_t FileNotOpen = 3;
inline constexpr int16_t KeyNotFound = 4;
inline constexpr int16_t DuplicateKey = 5;
inline constexpr int16_t InvalidKeyNumber = 6;
inline constexpr int16_t DifferentKeyNumber = 7;
inline constexpr int16_t InvalidPositioning = 8;
inline constexpr int16_t EndOfFile = 9;
inline constexpr int16_t FileNotFound = 12;
inline constexpr int16_t DiskFull = 18;
inline constexpr int16_t KeyBufferTooShort = 21;
inline constexpr int16_t DataBufferTooShort = 22;
inline constexpr int16_t CreateIoError = 25;
inline constexpr int16_t InvalidKeyPosition = 27;
inline constexpr int16_t NotABtrieveFile = 30;
inline constexpr int16_t TransactionActive = 37;
inline constexpr int16_t NoTransaction = 39;
inline constexpr int16_t NotAllowed = 41;
inline constexpr int16_t InvalidRecordAddress = 43;
inline constexpr int16_t AccessDenied = 46;
// A create found the file already there (made meanwhile by another process).
inline constexpr int16_t FileExists = 59;
inline constexpr int16_t Conflict = 80;
inline constexpr int16_t RecordLocked = 84;
inline constexpr int16_t FileLocked = 85;
} // namespace status

using Engine = std::function<int16_t(int16_t operation, PositionBlock& positionBlock,
                                     QByteArray& dataBuffer, int32_t& dataLength,
                                     QByteArray& keyBuffer, int16_t keyLength, int16_t keyNumber)>;
// Tests that script the engine's statuses install their own; an empty function restores the
// real engine.
void setEngineForTests(Engine engine);

// SQLite's own consistency check of a ".bt6" file given by its native path.
[[nodiscard]] bool checkFileIntegrity(const QString& nativePath);

} // namespace platform::btrieve

// The record engine's one entry. The data buffer is the record's byte image; the key buffer is
// Windows-1252 text; both are copied back after the call, with the data length.
[[nodiscard]] int16_t BTRCALL(int16_t operation, platform::btrieve::PositionBlock& positionBlock,
                              QByteArray& dataBuffer, int32_t& dataLength, QByteArray& keyBuffer,
                              int16_t keyLength, int16_t keyNumber);

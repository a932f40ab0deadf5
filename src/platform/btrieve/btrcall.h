#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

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
// The real engine, for a test engine that forces the status of some calls and passes the others
// on.
[[nodiscard]] int16_t callRealEngine(int16_t operation, PositionBlock& positionBlock,
                                     QByteArray& dataBuffer, int32_t& dataLength,
                                     QByteArray& keyBuffer, int16_t keyLength, int16_t keyNumber);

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

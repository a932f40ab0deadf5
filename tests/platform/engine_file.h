#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/file_spec.h"
#include "platform/win/ansi.h"

namespace enginetest {

// One open record file, called as the call layer calls the engine.
struct EngineFile {
    explicit EngineFile(int32_t size)
        : data(size, '\0')
        , length(size)
        , recordLength(size) {}

    platform::btrieve::PositionBlock pb{};
    QByteArray data;
    QByteArray key = QByteArray(255, ' ');
    int32_t length;
    int32_t recordLength;

    int16_t call(int16_t operation, int16_t keyNumber = 0) {
        return ::BTRCALL(operation, pb, data, length, key, 255, keyNumber);
    }
    int16_t open(const QString& path) {
        QByteArray name = platform::win::toAnsi(path) + ' ';
        int32_t none = 0;
        QByteArray empty;
        return ::BTRCALL(platform::btrieve::op::Open, pb, empty, none, name, 255, 0);
    }
    // Reads by `operation` on `keyNumber`, from `keyText` (NUL-padded) when one is given.
    int16_t get(int16_t operation, int16_t keyNumber, const QByteArray& keyText = {}) {
        if (!keyText.isNull()) {
            key = keyText.leftJustified(255, '\0');
        }
        data.fill('\0');
        length = recordLength;
        return call(operation, keyNumber);
    }
    int16_t insert(const QByteArray& record) {
        data = record;
        length = static_cast<int32_t>(record.size());
        return call(platform::btrieve::op::Insert, 0);
    }
    int16_t close() { return call(platform::btrieve::op::Close); }
};

// The episodes' layout: code (unique), show code + order + track (duplicates), title
// (case-insensitive).
inline QByteArray episodeSpec() {
    const std::vector<platform::btrieve::SegmentSpec> segments = {
        {1, 8, 2}, {9, 21, 3}, {30, 60, 1027}};
    return platform::btrieve::makeCreateBuffer(4000, 4096, 3, segments);
}

// Writes `text` at `offset` of a record, cut or padded with blanks to `width`.
inline void put(QByteArray& record, int offset, int width, const QByteArray& text) {
    QByteArray field = text.left(width);
    field.append(width - field.size(), ' ');
    record.replace(offset, width, field);
}

// Creates the file at `path` from a creation buffer.
inline int16_t createFile(const QString& path, const QByteArray& spec) {
    platform::btrieve::PositionBlock pb{};
    QByteArray data = spec;
    int32_t length = platform::btrieve::kCreateBufferSize;
    QByteArray key = platform::win::toAnsi(path) + ' ';
    return ::BTRCALL(platform::btrieve::op::Create, pb, data, length, key,
                     static_cast<int16_t>(key.size()), 0);
}

} // namespace enginetest

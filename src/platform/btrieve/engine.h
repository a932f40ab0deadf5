#pragma once

#include <QByteArray>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/btrieve/btr_file.h"
#include "platform/btrieve/btrcall.h"

namespace platform::btrieve {

// The record engine of this process: the open files, each one's current key and record, and the
// transaction that spans every open file.
class RecordEngine {
public:
    static RecordEngine& instance();
    // Closes every file, an open transaction rolled back.
    void reset();

    [[nodiscard]] int16_t call(int16_t operation, PositionBlock& positionBlock,
                               QByteArray& dataBuffer, int32_t& dataLength, QByteArray& keyBuffer,
                               int16_t keyLength, int16_t keyNumber);

    // The records of the file whose key `keyNumber` lies from `start` to `end` (key buffers), in
    // the key's order, read in one read of the file. The file stays on the last record handed
    // over, as get next would have left it.
    [[nodiscard]] int16_t scanRange(PositionBlock& positionBlock, int16_t keyNumber,
                                    const QByteArray& start, const QByteArray& end,
                                    const RangeReader& onRecord);

private:
    struct Handle {
        std::unique_ptr<BtrFile> file;
        int key = -1;            // key of the last positioning
        bool positioned = false; // a place in the key's order exists (next/previous can go on)
        bool current = false;    // that place holds a record (update/delete/get position)
        int64_t id = 0;
        int64_t version = 0;
        QByteArray indexKey;
    };

    [[nodiscard]] int16_t open(PositionBlock& positionBlock, const QByteArray& keyBuffer,
                               int16_t keyLength, int16_t mode);
    [[nodiscard]] int16_t create(const QByteArray& dataBuffer, int32_t dataLength,
                                 const QByteArray& keyBuffer, int16_t keyLength);
    [[nodiscard]] int16_t endTransaction(bool commit);
    [[nodiscard]] int16_t get(Handle& handle, int16_t operation, QByteArray& dataBuffer,
                              int32_t& dataLength, QByteArray& keyBuffer, int16_t keyLength,
                              int16_t keyNumber);
    [[nodiscard]] int16_t write(Handle& handle, int16_t operation, QByteArray& dataBuffer,
                                int32_t dataLength, QByteArray& keyBuffer, int16_t keyNumber);
    [[nodiscard]] int16_t joinTransaction(Handle& handle);
    Handle* handleOf(const PositionBlock& positionBlock);

    std::map<int32_t, Handle> m_handles;
    Found m_found;
    int32_t m_nextHandle = 1;
    bool m_transaction = false;
};

} // namespace platform::btrieve

#pragma once

#include <QByteArray>

namespace testsupport {

// Content for a file a test sends or stores: each byte depends on its place and on `seed`, and
// the run repeats every 251 bytes, a prime, so that no buffer or block size lines it up with
// itself. A copy cut short, shifted by a block or taken from another file of the test never
// compares equal to the original.
inline QByteArray distinctBytes(qint64 size, int seed) {
    constexpr qint64 kStride = 7;
    constexpr qint64 kPeriod = 251;
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 place = 0; place < size; ++place) {
        bytes[place] = static_cast<char>((place * kStride + seed) % kPeriod);
    }
    return bytes;
}

} // namespace testsupport

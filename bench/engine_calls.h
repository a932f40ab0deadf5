#pragma once

#include <cstdint>

#include "platform/btrieve/btrcall.h"

namespace bench {

// The calls that reached the record engine since the counting started or was last set to 0.
inline int64_t engineCalls = 0;

// Counts every call of the real record engine from now on.
inline void countEngineCalls() {
    platform::btrieve::setEngineForTests(
        [](int16_t operation, platform::btrieve::PositionBlock& block, QByteArray& image,
           int32_t& length, QByteArray& key, int16_t keyLength, int16_t keyNumber) {
            ++engineCalls;
            return platform::btrieve::callRealEngine(operation, block, image, length, key,
                                                     keyLength, keyNumber);
        });
}

} // namespace bench

#include "platform/btrieve/btrcall.h"

#include <utility>

namespace platform::btrieve {

namespace {
Engine& testEngine() {
    static Engine engine;
    return engine;
}
} // namespace

void setEngineForTests(Engine engine) {
    testEngine() = std::move(engine);
}

} // namespace platform::btrieve

// TODO(engine): the SQLite engine; until then only a test engine answers.
int16_t BTRCALL(int16_t operation, platform::btrieve::PositionBlock& positionBlock,
                QByteArray& dataBuffer, int32_t& dataLength, QByteArray& keyBuffer,
                int16_t keyLength, int16_t keyNumber) {
    if (platform::btrieve::testEngine()) {
        return platform::btrieve::testEngine()(operation, positionBlock, dataBuffer, dataLength,
                                               keyBuffer, keyLength, keyNumber);
    }
    return platform::btrieve::status::FileNotOpen;
}

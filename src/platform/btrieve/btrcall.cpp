/*
 * Passes each record call either to an engine installed by a test or to the process's one
 * `RecordEngine`, and returns its status unchanged. The choice is made in `BTRCALL` alone. The
 * range read, the current record, the held key, the file place and the reset go to the
 * `RecordEngine` even while a test engine is installed, so they know nothing of files that only
 * the test engine has opened.
 */
#include "platform/btrieve/btrcall.h"

#include "platform/btrieve/btr_file.h"
#include "platform/btrieve/engine.h"
#include "platform/btrieve/held_keys.h"

namespace platform::btrieve {

namespace {

// Empty until a test sets it, and an empty function tests as false; that is how `BTRCALL` knows to
// use the real engine.
Engine& engineOverride() {
    static Engine engine;
    return engine;
}

} // namespace

void setEngineForTests(Engine engine) {
    engineOverride() = std::move(engine);
}

bool engineScriptedForTests() {
    return static_cast<bool>(engineOverride());
}

// Goes to `RecordEngine` directly: through `BTRCALL`, a test engine that passes a call on would be
// called again without end.
int16_t callRealEngine(int16_t operation, PositionBlock& positionBlock, QByteArray& dataBuffer,
                       int32_t& dataLength, QByteArray& keyBuffer, int16_t keyLength,
                       int16_t keyNumber) {
    return RecordEngine::instance().call(operation, positionBlock, dataBuffer, dataLength,
                                         keyBuffer, keyLength, keyNumber);
}

int16_t readKeyRange(PositionBlock& positionBlock, int16_t keyNumber, const QByteArray& start,
                     const QByteArray& end, const RangeReader& onRecord) {
    return RecordEngine::instance().scanRange(positionBlock, keyNumber, start, end, onRecord);
}

int64_t currentRecordId(const PositionBlock& positionBlock) {
    return RecordEngine::instance().currentRecord(positionBlock);
}

bool keyHeldForUndo(PositionBlock& positionBlock, int16_t keyNumber, const QByteArray& key) {
    return RecordEngine::instance().keyHeld(positionBlock, keyNumber, key);
}

std::optional<FilePlace> filePlace(const PositionBlock& positionBlock) {
    return RecordEngine::instance().place(positionBlock);
}

void restoreFilePlace(const PositionBlock& positionBlock, const FilePlace& place) {
    RecordEngine::instance().restorePlace(positionBlock, place);
}

void resetEngine() {
    RecordEngine::instance().reset();
}

bool checkFileIntegrity(const QString& nativePath) {
    return BtrFile::integrityCheck(nativePath);
}

} // namespace platform::btrieve

int16_t BTRCALL(int16_t operation, platform::btrieve::PositionBlock& positionBlock,
                QByteArray& dataBuffer, int32_t& dataLength, QByteArray& keyBuffer,
                int16_t keyLength, int16_t keyNumber) {
    using namespace platform::btrieve;
    if (const Engine& scripted = engineOverride()) {
        return scripted(operation, positionBlock, dataBuffer, dataLength, keyBuffer, keyLength,
                        keyNumber);
    }
    return callRealEngine(operation, positionBlock, dataBuffer, dataLength, keyBuffer, keyLength,
                          keyNumber);
}

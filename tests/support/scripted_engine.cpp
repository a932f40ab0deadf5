/*
 * Replaces the Btrieve engine with a lambda that records a call and then decides its status. One
 * variant answers from a queue of statuses; the other asks a predicate and passes what it declines
 * to the real engine. The lambdas capture `this`, so the object has to outlive its installation,
 * and its destructor clears the seam.
 */
#include "scripted_engine.h"

namespace testsupport {

ScriptedEngine::~ScriptedEngine() {
    // An object that was never installed leaves the seam alone, since another one may be in place.
    if (m_installed) {
        platform::btrieve::setEngineForTests({});
    }
}

void ScriptedEngine::install() {
    m_installed = true;
    platform::btrieve::setEngineForTests(
        [this](int16_t operation, platform::btrieve::PositionBlock& block, QByteArray& image,
               int32_t& dataLength, QByteArray& key, int16_t, int16_t keyNumber) -> int16_t {
            EngineCall c{.operation = operation,
                         .key = key,
                         .keyNumber = keyNumber,
                         .dataLength = dataLength,
                         .image = image,
                         .block = block};
            // Copied before `onCall` runs, so the record keeps the image and key as the caller
            // passed them, while changes by `onCall` reach the caller through the references.
            calls.push_back(c);
            if (onCall) {
                onCall(c, image, key);
            }
            // With statuses {0, 9}, the calls return 0, then 9, then 0 from there on.
            if (statuses.empty()) {
                return 0;
            }
            const int16_t s = statuses.front();
            statuses.pop_front();
            return s;
        });
}

ForcingEngine::~ForcingEngine() {
    if (m_installed) {
        platform::btrieve::setEngineForTests({});
    }
}

void ForcingEngine::install() {
    m_installed = true;
    platform::btrieve::setEngineForTests(
        [this](int16_t operation, platform::btrieve::PositionBlock& block, QByteArray& image,
               int32_t& dataLength, QByteArray& key, int16_t keyLength,
               int16_t keyNumber) -> int16_t {
            calls.push_back({.operation = operation,
                             .key = key,
                             .keyNumber = keyNumber,
                             .dataLength = dataLength,
                             .image = image,
                             .block = block});
            if (force) {
                // A forced 0 is an answer too: the caller sees success though the real engine was
                // not called. Only an empty optional goes on to it.
                if (const std::optional<int16_t> status = force(calls.back())) {
                    return *status;
                }
            }
            return platform::btrieve::callRealEngine(operation, block, image, dataLength, key,
                                                     keyLength, keyNumber);
        });
}

} // namespace testsupport

#pragma once

#include <QByteArray>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/btrieve/btrcall.h"

namespace testsupport {

// One call that reached the engine.
struct EngineCall {
    int16_t operation = 0;
    QByteArray key;
    int16_t keyNumber = 0;
    int32_t dataLength = 0;
    QByteArray image;
    platform::btrieve::PositionBlock block{};
};

// An engine that answers scripted statuses (0 once the script is used up) and records each call.
// `onCall` may change the record image and key as a real engine would.
struct ScriptedEngine {
    std::deque<int16_t> statuses;
    std::vector<EngineCall> calls;
    std::function<void(const EngineCall&, QByteArray& image, QByteArray& key)> onCall;

    ScriptedEngine() = default;
    ScriptedEngine(const ScriptedEngine&) = delete;
    ScriptedEngine& operator=(const ScriptedEngine&) = delete;
    // Puts the real engine back when it was installed.
    ~ScriptedEngine();

    // Answers every engine call from now on.
    void install();

private:
    bool m_installed = false;
};

// The real engine, except for the calls that `force` answers with a status: those reach no file
// and leave buffers and key as they were. Records every call (before it is made).
struct ForcingEngine {
    std::function<std::optional<int16_t>(const EngineCall&)> force;
    std::vector<EngineCall> calls;

    ForcingEngine() = default;
    ForcingEngine(const ForcingEngine&) = delete;
    ForcingEngine& operator=(const ForcingEngine&) = delete;
    ~ForcingEngine();

    void install();

private:
    bool m_installed = false;
};

} // namespace testsupport

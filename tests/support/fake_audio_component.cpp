/*
 * Stands in for the audio component during a test: it records the calls it receives and answers
 * them from codes the test has scripted. Most members pass through answer(), which logs the call,
 * picks a code and remembers a negative one in m_lastError; a code of 0 then lets the member give
 * its configured value, such as durationMs or state. InitDJSystem and reset keep their own paths
 * and fall back on initResult. The object installs itself when constructed and withdraws when
 * destroyed, so its lifetime bounds the replacement.
 */
#include "fake_audio_component.h"

#include "platform/win/sysinfo.h"

namespace testsupport {

// The lambda reads `version` at each query, so a test may change it after construction. Both hooks
// hold this object's address, so it must stay where it was built.
FakeAudioComponent::FakeAudioComponent() {
    platform::audio::setComponentForTests(this);
    platform::win::setControlFileVersionForTests([this] { return version; });
}

// The hooks are reset to null, not to an earlier fake, so two of these objects should not overlap
// in time.
FakeAudioComponent::~FakeAudioComponent() {
    platform::win::setControlFileVersionForTests(nullptr);
    platform::audio::setComponentForTests(nullptr);
}

// This code is lasting: it answers each later call of that member for that player until scripted
// again. Other players still get 0.
void FakeAudioComponent::script(const QString& member, int16_t player, int32_t code) {
    m_codes[{member, player}] = code;
}

// These codes are used up one per call, whichever player calls, and go before those of script(). A
// new list replaces what was left of the old one.
void FakeAudioComponent::scriptCalls(const QString& member, std::vector<int32_t> codes) {
    m_nextCodes[member] = std::move(codes);
}

std::vector<FakeAudioComponent::Call> FakeAudioComponent::callsOf(const QString& member) const {
    std::vector<Call> out;
    for (const Call& c : calls) {
        if (c.member == member) {
            out.push_back(c);
        }
    }
    return out;
}

// Gives texts to compare in call order, for example "SeekSound(1,5000)" for player 1 and 5000 ms.
QStringList FakeAudioComponent::callTexts() const {
    QStringList out;
    for (const Call& c : calls) {
        QStringList args;
        for (const QVariant& a : c.args) {
            args << a.toString();
        }
        out << c.member + u'(' + args.join(u',') + u')';
    }
    return out;
}

// Codes set with script() have no effect here; only scriptCalls() does. With {-3, 2} the first
// call returns 0 and leaves -3 as the last error, the second returns 2, and the third returns
// initResult.
int32_t FakeAudioComponent::InitDJSystem(int32_t players, int64_t window,
                                         const std::array<int16_t, 4>& playerDevices) {
    calls.push_back({QStringLiteral("InitDJSystem"),
                     {players, static_cast<qlonglong>(window), playerDevices[0], playerDevices[1],
                      playerDevices[2], playerDevices[3]}});
    // A scripted start answers 0 and makes its code the last error when the code is not above 0.
    if (std::vector<int32_t>& next = m_nextCodes[QStringLiteral("InitDJSystem")]; !next.empty()) {
        const int32_t code = next.front();
        // Taken out before the branches, so a code is spent whether it is returned or stored.
        next.erase(next.begin());
        if (code > 0) {
            return code;
        }
        m_lastError = code;
        return 0;
    }
    return initResult;
}

int32_t FakeAudioComponent::StreamVolumeSet(int16_t& player, float level, int32_t flag) {
    return answer(QStringLiteral("StreamVolumeSet"), player, {player, level, flag});
}

int32_t FakeAudioComponent::SetPlayerVolumeEx(int16_t& player, float level, int32_t flag) {
    return answer(QStringLiteral("SetPlayerVolumeEx"), player, {player, level, flag});
}

int32_t FakeAudioComponent::LoadSoundFast(int16_t& player, const QString& file) {
    return answer(QStringLiteral("LoadSoundFast"), player, {player, file});
}

int32_t FakeAudioComponent::ReadSoundInfo(int16_t& player) {
    return answer(QStringLiteral("ReadSoundInfo"), player, {player});
}

// `ms` is written only when the status is 0; after any other code the caller's value stays as it
// was.
int32_t FakeAudioComponent::soundDuration(int16_t& player, double& ms, int32_t zero) {
    const int32_t status = answer(QStringLiteral("soundDuration"), player, {player, zero});
    if (status == 0) {
        ms = durationMs;
    }
    return status;
}

// Duration and status share the return value, so a scripted code above 0 reads as a duration. The
// cast drops the fraction: 1500.9 becomes 1500.
int32_t FakeAudioComponent::soundDurationMs(int16_t& player) {
    const int32_t status = answer(QStringLiteral("soundDurationMs"), player, {player});
    return status == 0 ? static_cast<int32_t>(durationMs) : status;
}

int32_t FakeAudioComponent::sampleRate(int16_t& player) {
    const int32_t status = answer(QStringLiteral("sampleRate"), player, {player});
    return status == 0 ? rate : status;
}

int32_t FakeAudioComponent::bitRate(int16_t& player) {
    const int32_t status = answer(QStringLiteral("bitRate"), player, {player});
    return status == 0 ? kbps : status;
}

int32_t FakeAudioComponent::GetSoundFileDuration(const QString& file) {
    // No player takes part in this call, so a lasting code for it must be scripted under player
    // -1.
    const int32_t status = answer(QStringLiteral("GetSoundFileDuration"), -1, {file});
    return status == 0 ? static_cast<int32_t>(durationMs) : status;
}

int32_t FakeAudioComponent::CloseSound(int16_t& player) {
    return answer(QStringLiteral("CloseSound"), player, {player});
}

// Logged under its own name, but scripted codes are not looked at: the answer is initResult, and
// m_lastError is left alone.
int32_t FakeAudioComponent::reset(int32_t players, int64_t window,
                                  const std::array<int16_t, 4>& playerDevices) {
    calls.push_back({QStringLiteral("reset"),
                     {players, static_cast<qlonglong>(window), playerDevices[0], playerDevices[1],
                      playerDevices[2], playerDevices[3]}});
    return initResult;
}

int32_t FakeAudioComponent::StreamOutputDeviceSet(int16_t& player, int16_t device) {
    return answer(QStringLiteral("StreamOutputDeviceSet"), player, {player, device});
}

int32_t FakeAudioComponent::SetPlayerOutputDevice(int16_t& player, int16_t device) {
    return answer(QStringLiteral("SetPlayerOutputDevice"), player, {player, device});
}

int32_t FakeAudioComponent::SeekSound(int16_t& player, int32_t ms) {
    return answer(QStringLiteral("SeekSound"), player, {player, ms});
}

int32_t FakeAudioComponent::PlaySound(int16_t& player) {
    return answer(QStringLiteral("PlaySound"), player, {player});
}

int32_t FakeAudioComponent::StopSound(int16_t& player) {
    return answer(QStringLiteral("StopSound"), player, {player});
}

int32_t FakeAudioComponent::playerState(int16_t& player) {
    const int32_t status = answer(QStringLiteral("playerState"), player, {player});
    return status == 0 ? state : status;
}

// Follows soundDuration: positionValue reaches `ms` only on status 0, while positionMs returns it
// cut to a whole number.
int32_t FakeAudioComponent::position(int16_t& player, double& ms, int32_t zero) {
    const int32_t status = answer(QStringLiteral("position"), player, {player, zero});
    if (status == 0) {
        ms = positionValue;
    }
    return status;
}

int32_t FakeAudioComponent::positionMs(int16_t& player) {
    const int32_t status = answer(QStringLiteral("positionMs"), player, {player});
    return status == 0 ? static_cast<int32_t>(positionValue) : status;
}

int32_t FakeAudioComponent::StreamVolumeSmoothingSet(int16_t& player, int32_t on, int32_t ms,
                                                     int32_t one, int32_t kind) {
    return answer(QStringLiteral("StreamVolumeSmoothingSet"), player, {player, on, ms, one, kind});
}

int32_t FakeAudioComponent::SetSmoothingTimeLength(int16_t& player, int32_t fadeInMs,
                                                   int32_t fadeOutMs) {
    return answer(QStringLiteral("SetSmoothingTimeLength"), player, {player, fadeInMs, fadeOutMs});
}

int32_t FakeAudioComponent::RemoveTrigger(int16_t& player, int32_t kind) {
    return answer(QStringLiteral("RemoveTrigger"), player, {player, kind});
}

int32_t FakeAudioComponent::answer(const QString& member, int16_t player, QVariantList args) {
    // Recorded before the code is chosen, so calls that fail appear in the log too.
    calls.push_back({member, std::move(args)});
    int32_t code = 0;
    // A queued code wins over a lasting one. Once the queue is empty the lasting code applies
    // again, and without either the answer is 0.
    if (std::vector<int32_t>& next = m_nextCodes[member]; !next.empty()) {
        code = next.front();
        next.erase(next.begin());
    } else if (const auto it = m_codes.find({member, player}); it != m_codes.end()) {
        code = it->second;
    }
    // Only negative codes are remembered. A later success does not clear m_lastError, and a
    // positive code is returned without touching it.
    if (code < 0) {
        m_lastError = code;
    }
    return code;
}

} // namespace testsupport

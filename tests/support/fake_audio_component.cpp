#include "fake_audio_component.h"

namespace testsupport {

FakeAudioComponent::FakeAudioComponent() {
    platform::audio::setComponentForTests(this);
}

FakeAudioComponent::~FakeAudioComponent() {
    platform::audio::setComponentForTests(nullptr);
}

void FakeAudioComponent::script(const QString& member, int16_t player, int32_t code) {
    m_codes[{member, player}] = code;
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

int32_t FakeAudioComponent::InitDJSystem(int32_t players, int64_t window,
                                         const std::array<int16_t, 4>& playerDevices) {
    calls.push_back({QStringLiteral("InitDJSystem"),
                     {players, static_cast<qlonglong>(window), playerDevices[0], playerDevices[1],
                      playerDevices[2], playerDevices[3]}});
    return initResult;
}

int32_t FakeAudioComponent::StreamVolumeSet(int16_t& player, float level, int32_t flag) {
    return volume(QStringLiteral("StreamVolumeSet"), player, level, flag);
}

int32_t FakeAudioComponent::SetPlayerVolumeEx(int16_t& player, float level, int32_t flag) {
    return volume(QStringLiteral("SetPlayerVolumeEx"), player, level, flag);
}

int32_t FakeAudioComponent::volume(const QString& member, int16_t player, float level,
                                   int32_t flag) {
    calls.push_back({member, {player, level, flag}});
    const auto it = m_codes.find({member, player});
    return it == m_codes.end() ? 0 : it->second;
}

} // namespace testsupport

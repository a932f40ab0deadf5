#include "platform/audio/null_output.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace platform::audio {
namespace {

// The component's codes for a player outside 0 to 3 and a level outside -100 to 0.
constexpr int32_t kInvalidPlayer = -1;
constexpr int32_t kArgumentOutOfRange = -3;
constexpr float kLevelMin = -100.0f;
constexpr float kLevelMax = 0.0f;

bool nullOnly() {
    return qEnvironmentVariable("TARVIK_AUDIO_NULL_ONLY") == QStringLiteral("1");
}

} // namespace

QStringList outputDeviceNames() {
    QStringList names;
    if (!nullOnly()) {
        for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
            names << device.description();
        }
    }
    names << kNullOutputName;
    return names;
}

QString NullOutputComponent::fileVersion() const {
    return QStringLiteral("07.00.000");
}

QStringList NullOutputComponent::deviceNames() const {
    return outputDeviceNames();
}

int32_t NullOutputComponent::InitDJSystem(int32_t players, int64_t window,
                                          const std::array<int16_t, 4>& devices) {
    Q_UNUSED(players);
    Q_UNUSED(window);
    Q_UNUSED(devices);
    return 1;
}

int32_t NullOutputComponent::StreamVolumeSet(int16_t& player, float level, int32_t flag) {
    Q_UNUSED(flag);
    return setLevel(player, level);
}

int32_t NullOutputComponent::SetPlayerVolumeEx(int16_t& player, float level, int32_t flag) {
    Q_UNUSED(flag);
    return setLevel(player, level);
}

float NullOutputComponent::level(int16_t player) const {
    return m_levels.at(static_cast<std::size_t>(player));
}

int32_t NullOutputComponent::setLevel(int16_t player, float level) {
    if (player < 0 || player >= static_cast<int16_t>(m_levels.size())) {
        return kInvalidPlayer;
    }
    if (!(level >= kLevelMin && level <= kLevelMax)) {
        return kArgumentOutOfRange;
    }
    m_levels[static_cast<std::size_t>(player)] = level;
    return 0;
}

} // namespace platform::audio

#pragma once

#include <array>

#include "platform/audio/audio_component.h"

namespace platform::audio {

// The name of the output that plays nothing, listed after the sound cards.
inline const QString kNullOutputName = QStringLiteral("Sortie muette");

// The output devices the component lists: the sound cards, then the null output; with
// TARVIK_AUDIO_NULL_ONLY=1 the null output alone, so no test or unattended run reaches a card.
[[nodiscard]] QStringList outputDeviceNames();

// The program's component: it lists the devices and keeps each player's level; it plays
// nothing yet, so every operation succeeds.
class NullOutputComponent : public AudioComponent {
public:
    [[nodiscard]] QString fileVersion() const override;
    [[nodiscard]] QStringList deviceNames() const override;
    [[nodiscard]] int32_t InitDJSystem(int32_t players, int64_t window,
                                       const std::array<int16_t, 4>& devices) override;
    [[nodiscard]] int32_t StreamVolumeSet(int16_t& player, float level, int32_t flag) override;
    [[nodiscard]] int32_t SetPlayerVolumeEx(int16_t& player, float level, int32_t flag) override;

    // The level last given to a player.
    [[nodiscard]] float level(int16_t player) const;

private:
    [[nodiscard]] int32_t setLevel(int16_t player, float level);
    std::array<float, 4> m_levels{};
};

} // namespace platform::audio

#pragma once

#include <array>
#include <optional>

#include "platform/audio/audio_component.h"
#include "platform/audio/sound_facts.h"

namespace platform::audio {

// The name of the output that plays nothing, listed after the sound cards.
inline const QString kNullOutputName = QStringLiteral("Sortie muette");

// The output devices the component lists: the sound cards, then the null output; with
// TARVIK_AUDIO_NULL_ONLY=1 the null output alone, so no test or unattended run reaches a card.
[[nodiscard]] QStringList outputDeviceNames();

// The program's component: it lists the devices, loads sounds into its four players and reads
// their facts, and keeps each player's level; it plays nothing yet.
class NullOutputComponent : public AudioComponent {
public:
    [[nodiscard]] QString fileVersion() const override;
    [[nodiscard]] QStringList deviceNames() const override;
    [[nodiscard]] int32_t InitDJSystem(int32_t players, int64_t window,
                                       const std::array<int16_t, 4>& devices) override;
    [[nodiscard]] int32_t lastError() const override { return m_lastError; }
    [[nodiscard]] int32_t StreamVolumeSet(int16_t& player, float level, int32_t flag) override;
    [[nodiscard]] int32_t SetPlayerVolumeEx(int16_t& player, float level, int32_t flag) override;
    [[nodiscard]] int32_t LoadSoundFast(int16_t& player, const QString& file) override;
    [[nodiscard]] int32_t ReadSoundInfo(int16_t& player) override;
    [[nodiscard]] int32_t soundDuration(int16_t& player, double& ms, int32_t zero) override;
    [[nodiscard]] int32_t soundDurationMs(int16_t& player) override;
    [[nodiscard]] int32_t sampleRate(int16_t& player) override;
    [[nodiscard]] int32_t bitRate(int16_t& player) override;
    [[nodiscard]] int32_t GetSoundFileDuration(const QString& file) override;
    [[nodiscard]] int32_t CloseSound(int16_t& player) override;

    // The level last given to a player.
    [[nodiscard]] float level(int16_t player) const;

private:
    struct Player {
        float level = 0.0f;
        std::optional<SoundFacts> sound;
    };
    // The player, or the code that refuses the call (and becomes the last error).
    [[nodiscard]] int32_t check(int16_t player);
    [[nodiscard]] int32_t fail(int32_t code);
    [[nodiscard]] Player& at(int16_t player) { return m_players[static_cast<std::size_t>(player)]; }

    bool m_started = false;
    int32_t m_lastError = 0;
    std::array<Player, 4> m_players{};
};

} // namespace platform::audio

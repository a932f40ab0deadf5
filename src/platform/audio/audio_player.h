#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_component.h"
#include "platform/audio/capture_file.h"
#include "platform/audio/card_output.h"
#include "platform/audio/sound_decoder.h"
#include "platform/audio/sound_facts.h"

class QTimer;

namespace platform::audio {

// The name of the output that plays nothing, listed after the sound cards.
inline const QString kNullOutputName = QStringLiteral("Sortie muette");

// The output devices the component lists: the sound cards, then the null output; with
// TARVIK_AUDIO_NULL_ONLY=1 the null output alone, so no test or unattended run reaches a card.
[[nodiscard]] QStringList outputDeviceNames();

// The program's component: it lists the devices, loads sounds into its four players, reads their
// facts and plays them on the null output: each playing sound is decoded at the real-time rate of
// the program's clock and heard nowhere, or mixed into the WAV file TARVIK_AUDIO_CAPTURE names
// (started anew when a player starts while none plays). A player routed to a sound card plays
// through it instead.
class AudioPlayerComponent : public AudioComponent {
public:
    AudioPlayerComponent();
    ~AudioPlayerComponent() override;

    [[nodiscard]] QString fileVersion() const override;
    [[nodiscard]] QStringList deviceNames() const override;
    [[nodiscard]] int32_t InitDJSystem(int32_t players, int64_t window,
                                       const std::array<int16_t, 4>& devices) override;
    void release() override;
    [[nodiscard]] int32_t reset(int32_t players, int64_t window,
                                const std::array<int16_t, 4>& devices) override;
    [[nodiscard]] int32_t lastError() const override { return m_lastError; }
    [[nodiscard]] QString ControlVersion() const override;
    [[nodiscard]] QString EngineVersion() const override;
    [[nodiscard]] int32_t deviceCount() const override;
    [[nodiscard]] QString deviceName(int32_t device) const override;
    [[nodiscard]] int32_t StreamOutputDeviceSet(int16_t& player, int16_t device) override;
    [[nodiscard]] int32_t SetPlayerOutputDevice(int16_t& player, int16_t device) override;
    void setBufferLength(int32_t ms) override { m_bufferMs = ms; }
    [[nodiscard]] int32_t bufferLength() const { return m_bufferMs; }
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
    [[nodiscard]] int32_t SeekSound(int16_t& player, int32_t ms) override;
    [[nodiscard]] int32_t PlaySound(int16_t& player) override;
    [[nodiscard]] int32_t StopSound(int16_t& player) override;
    [[nodiscard]] int32_t playerState(int16_t& player) override;
    [[nodiscard]] int32_t position(int16_t& player, double& ms, int32_t zero) override;
    [[nodiscard]] int32_t positionMs(int16_t& player) override;
    [[nodiscard]] int32_t StreamVolumeSmoothingSet(int16_t& player, int32_t on, int32_t ms,
                                                   int32_t one, int32_t kind) override;
    [[nodiscard]] int32_t SetSmoothingTimeLength(int16_t& player, int32_t fadeInMs,
                                                 int32_t fadeOutMs) override;
    [[nodiscard]] int32_t RemoveTrigger(int16_t& player, int32_t kind) override;

    // The level last given to a player.
    [[nodiscard]] float level(int16_t player) const;

private:
    struct Player {
        float level = 0.0f;
        int16_t device = 0;
        int32_t fadeInMs = 0;
        int32_t fadeOutMs = 0;
        std::optional<SoundFacts> sound;
        std::unique_ptr<SoundDecoder> decoder;
        std::unique_ptr<CardOutput> card; // while it plays on a sound card
        bool playing = false;
        bool ended = false;
        double positionMs = 0.0;  // while not playing; where the play began while playing
        int64_t startedAt = 0;    // clock (ms) when the play began
        int64_t produced = 0;     // frames decoded since
        int64_t captureFrame = 0; // the capture's frame where the play began
    };
    // Decodes what each playing player owes up to now, mixes it into the capture and ends the
    // players whose sound ran out.
    void pump();
    void flushCapture(int64_t upTo);
    [[nodiscard]] bool anyPlaying() const;
    // Starts the player's sound on its card; false when the card cannot play.
    [[nodiscard]] bool startOnCard(Player& p);
    // Ends the players whose card has played their whole sound.
    void followCards();
    [[nodiscard]] double currentPosition(const Player& p) const;
    [[nodiscard]] int32_t withSound(int16_t player);
    // The player, or the code that refuses the call (and becomes the last error).
    [[nodiscard]] int32_t check(int16_t player);
    [[nodiscard]] int32_t fail(int32_t code);
    [[nodiscard]] Player& at(int16_t player) { return m_players[static_cast<std::size_t>(player)]; }

    bool m_started = false;
    int32_t m_lastError = 0;
    int32_t m_bufferMs = 500;
    std::array<Player, 4> m_players{};
    std::unique_ptr<QTimer> m_timer;
    CaptureFile m_capture;
    int64_t m_captureStart = 0;   // clock (ms) of the capture's first frame
    int64_t m_captureWritten = 0; // frames written
    std::vector<int32_t> m_mix;   // samples from the first unwritten frame on
};

} // namespace platform::audio

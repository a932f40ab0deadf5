#pragma once

#include <cstdint>
#include <memory>

namespace platform::audio {

class SoundDecoder;

// One player's sound on a sound card: a Qt Multimedia sink that pulls the decoded samples, with
// the player's gain and fade-in, on the main thread.
class CardOutput {
public:
    // Starts playing on card `device` (its position among the cards); nothing when the card's
    // sink cannot start.
    [[nodiscard]] static std::unique_ptr<CardOutput>
    start(int device, SoundDecoder& decoder, double gain, int32_t fadeInMs, int32_t bufferMs);
    ~CardOutput();
    CardOutput(const CardOutput&) = delete;
    CardOutput& operator=(const CardOutput&) = delete;

    // How much the card has played since the start (ms).
    [[nodiscard]] double playedMs() const;
    // The sound ran out and the card has played it all.
    [[nodiscard]] bool finished() const;
    void setGain(double gain);

private:
    CardOutput();
    struct State;
    std::unique_ptr<State> d;
};

} // namespace platform::audio

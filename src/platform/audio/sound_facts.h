#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace platform::audio {

// What the container and codec parameters of a sound say, without decoding it.
struct SoundFacts {
    int32_t sampleRate = 0;  // Hz
    int32_t bitRate = 0;     // kbit/s, rounded
    double durationMs = 0.0; // as the demuxer gives it
};

// The facts of the sound file at a native path, recognised by its content (the suite's ".s48" is
// no known extension); nothing when it holds no readable audio stream.
[[nodiscard]] std::optional<SoundFacts> readSoundFacts(const QString& nativePath);

} // namespace platform::audio

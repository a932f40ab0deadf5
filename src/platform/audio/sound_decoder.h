#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace platform::audio {

// The format every player plays and the capture holds: 16-bit stereo at 48000 Hz.
inline constexpr int32_t kOutputRate = 48000;
inline constexpr int32_t kOutputChannels = 2;
inline constexpr int32_t kBytesPerFrame = kOutputChannels * 2;
inline constexpr int64_t kFramesPerMs = kOutputRate / 1000;

// The decoding library's version text.
[[nodiscard]] QString decoderVersion();

// Decodes one sound file into the output format, in small chunks as the output asks.
class SoundDecoder {
public:
    SoundDecoder();
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // Opens a native path, recognised by its content; false when it holds no decodable audio.
    [[nodiscard]] bool open(const QString& nativePath);
    // The next decoding starts at this position; false when the sound cannot be sought.
    [[nodiscard]] bool seek(double ms);
    // Up to `frames` frames of interleaved samples; fewer only at the end of the sound.
    [[nodiscard]] QByteArray read(int64_t frames);
    [[nodiscard]] bool atEnd() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace platform::audio

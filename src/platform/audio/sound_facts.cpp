/*
 * Opens a sound file with FFmpeg, picks its best audio stream and copies sample rate, bit rate and
 * duration out of the headers and stream parameters. The input is closed on every way out by its
 * owning pointer.
 */
#include "platform/audio/sound_facts.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

#include "platform/audio/input_closer.h"

namespace platform::audio {
namespace {

using Input = std::unique_ptr<AVFormatContext, InputCloser>;

} // namespace

std::optional<SoundFacts> readSoundFacts(const QString& nativePath) {
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* raw = nullptr;
    const QByteArray path = nativePath.toUtf8();
    // No format given: the demuxer is chosen by the file's content.
    if (avformat_open_input(&raw, path.constData(), nullptr, nullptr) < 0) {
        return std::nullopt;
    }
    // Takes ownership only after a successful open; a failed avformat_open_input has already freed
    // its context.
    const Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return std::nullopt;
    }
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        return std::nullopt;
    }
    const AVStream* stream = input->streams[index];
    const AVCodecParameters* codec = stream->codecpar;
    SoundFacts facts;
    facts.sampleRate = codec->sample_rate;
    // Falls back to the whole container's rate when the stream states none; 127999 bit/s is then
    // stored as 128.
    const int64_t bitRate = codec->bit_rate > 0 ? codec->bit_rate : input->bit_rate;
    facts.bitRate = static_cast<int32_t>(std::llround(static_cast<double>(bitRate) / 1000.0));
    // The container's duration comes first, in microseconds: 2500000 gives 2500 ms. The stream's
    // own counts in its time base: 88200 at 1/44100 gives 2000 ms. With neither, the duration
    // stays 0.
    if (input->duration != AV_NOPTS_VALUE) {
        facts.durationMs = static_cast<double>(input->duration) * 1000.0 / AV_TIME_BASE;
    } else if (stream->duration != AV_NOPTS_VALUE) {
        facts.durationMs =
            static_cast<double>(stream->duration) * av_q2d(stream->time_base) * 1000.0;
    }
    return facts;
}

} // namespace platform::audio

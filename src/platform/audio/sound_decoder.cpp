/*
 * Turns an audio file into 16-bit stereo at 48000 Hz through FFmpeg. open sets up the demuxer,
 * decoder and resampler; read then calls decodeMore until enough bytes wait in pending, and
 * decodeMore passes each decoded frame to convert, which resamples it and appends the result. seek
 * moves the demuxer, clears what the stages still hold and leaves a target that convert uses to
 * cut the first samples. open must succeed before seek or read can deliver sound.
 */
#include "platform/audio/sound_decoder.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/audio/input_closer.h"

namespace platform::audio {

void InputCloser::operator()(AVFormatContext* context) const {
    avformat_close_input(&context);
}

namespace {

// FFmpeg's free functions take the address of a pointer and null it; these deleters pass their own
// copy, which unique_ptr no longer needs.
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFree {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

} // namespace

struct SoundDecoder::State {
    std::unique_ptr<AVFormatContext, InputCloser> input;
    std::unique_ptr<AVCodecContext, CodecFree> codec;
    std::unique_ptr<SwrContext, SwrFree> resampler;
    std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    int stream = -1;
    // Output samples waiting to be read, and how many leading frames a seek still drops.
    QByteArray pending;
    // Set by convert from seekMs, and counted down over as many decoded frames as it takes.
    int64_t dropFrames = 0;
    // Target of a seek not yet applied; negative when there is none.
    double seekMs = -1.0;
    bool inputDone = false;
    bool ended = false;

    // Decodes the next frame into `pending`; false at the end of the sound.
    bool decodeMore() {
        // Asks the decoder for a frame first and feeds it a packet only when it has none ready,
        // since one packet may yield several frames or none. Packets of other streams, such as a
        // cover picture, are dropped.
        while (true) {
            const int received = avcodec_receive_frame(codec.get(), frame.get());
            if (received == 0) {
                convert();
                return true;
            }
            if (received == AVERROR_EOF) {
                return false;
            }
            if (inputDone) {
                return false;
            }
            const int readStatus = av_read_frame(input.get(), packet.get());
            if (readStatus < 0) {
                inputDone = true;
                // A null packet starts draining: the decoder hands out the frames it still holds,
                // then reports the end. Without it the last frames of the sound would be lost.
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (packet->stream_index == stream) {
                avcodec_send_packet(codec.get(), packet.get());
            }
            av_packet_unref(packet.get());
        }
    }

    void convert() {
        // An upper bound that counts samples the resampler still holds; the buffer is cut to what
        // was really made below, and a failed conversion adds nothing.
        const int64_t maxOut = swr_get_out_samples(resampler.get(), frame->nb_samples) + 32;
        QByteArray out(static_cast<qsizetype>(maxOut * kBytesPerFrame), Qt::Uninitialized);
        auto* data = reinterpret_cast<uint8_t*>(out.data());
        const int made =
            swr_convert(resampler.get(), &data, static_cast<int>(maxOut),
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        out.truncate(std::max(made, 0) * kBytesPerFrame);
        if (seekMs >= 0.0) {
            // The first frame after a seek may start before the position asked for.
            const AVStream* s = input->streams[stream];
            const int64_t ts = frame->best_effort_timestamp;
            if (ts != AV_NOPTS_VALUE) {
                const double startMs = static_cast<double>(ts) * av_q2d(s->time_base) * 1000.0;
                // For a seek to 1000 ms and a frame starting at 980 ms, 20 * 48 = 960 frames are
                // dropped. A frame that starts after the target drops none.
                dropFrames =
                    std::max<int64_t>(0, std::llround((seekMs - startMs) * kOutputRate / 1000.0));
            }
            seekMs = -1.0;
        }
        // If this chunk is shorter than the drop, all of it goes and the rest is taken from the
        // next one.
        const int64_t drop = std::min<int64_t>(dropFrames, out.size() / kBytesPerFrame);
        dropFrames -= drop;
        pending.append(out.constData() + drop * kBytesPerFrame, out.size() - drop * kBytesPerFrame);
        av_frame_unref(frame.get());
    }
};

QString decoderVersion() {
    return QStringLiteral("FFmpeg ") + QString::fromUtf8(av_version_info());
}

SoundDecoder::SoundDecoder()
    : d(std::make_unique<State>()) {}

SoundDecoder::~SoundDecoder() = default;

bool SoundDecoder::open(const QString& nativePath) {
    // The library's notices (skipped samples of an encoder's padding) are no failures of ours.
    av_log_set_level(AV_LOG_ERROR);
    // A fresh state, so nothing of an earlier sound survives a second open.
    d = std::make_unique<State>();
    AVFormatContext* raw = nullptr;
    const QByteArray path = nativePath.toUtf8();
    if (avformat_open_input(&raw, path.constData(), nullptr, nullptr) < 0) {
        return false;
    }
    d->input.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        return false;
    }
    const AVCodec* decoder = nullptr;
    d->stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (d->stream < 0 || decoder == nullptr) {
        return false;
    }
    d->codec.reset(avcodec_alloc_context3(decoder));
    if (!d->codec ||
        avcodec_parameters_to_context(d->codec.get(), raw->streams[d->stream]->codecpar) < 0 ||
        avcodec_open2(d->codec.get(), decoder, nullptr) < 0) {
        return false;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout inLayout{};
    // Some files give only a channel count; the usual layout for that count is then assumed,
    // stereo for 2, so that the resampler knows how to mix.
    if (d->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&inLayout, d->codec->ch_layout.nb_channels);
    } else {
        av_channel_layout_copy(&inLayout, &d->codec->ch_layout);
    }
    SwrContext* swr = nullptr;
    const int made = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kOutputRate, &inLayout,
                                         d->codec->sample_fmt, d->codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    d->resampler.reset(swr);
    return made >= 0 && swr_init(swr) >= 0;
}

bool SoundDecoder::seek(double ms) {
    if (!d->input) {
        return false;
    }
    // With stream -1 the time is in AV_TIME_BASE units: 1500 ms becomes 1500000. The target is
    // also the upper limit, so the demuxer lands at or before it and convert trims the difference.
    const auto target = static_cast<int64_t>(ms * AV_TIME_BASE / 1000.0);
    if (avformat_seek_file(d->input.get(), -1, INT64_MIN, target, target, 0) < 0) {
        return false;
    }
    // Drops frames from the old position and lets a drained decoder accept packets again;
    // initialising the resampler anew clears its leftover samples likewise.
    avcodec_flush_buffers(d->codec.get());
    swr_init(d->resampler.get());
    d->pending.clear();
    d->inputDone = false;
    d->ended = false;
    d->seekMs = ms;
    d->dropFrames = 0;
    return true;
}

// What is decoded beyond the request stays in pending for the next call. Without an open codec the
// result is empty and the sound counts as ended.
QByteArray SoundDecoder::read(int64_t frames) {
    const qsizetype wanted = static_cast<qsizetype>(frames * kBytesPerFrame);
    while (d->pending.size() < wanted && !d->ended) {
        if (!d->codec || !d->decodeMore()) {
            d->ended = true;
        }
    }
    QByteArray out = d->pending.left(wanted);
    d->pending.remove(0, out.size());
    return out;
}

// Becomes true only after a read has asked for more than was left; a read that takes exactly the
// last frames does not reveal the end yet.
bool SoundDecoder::atEnd() const {
    return d->ended && d->pending.isEmpty();
}

} // namespace platform::audio

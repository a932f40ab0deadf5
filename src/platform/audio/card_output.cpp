/*
 * Plays one decoded sound on a sound card in pull mode: start checks the card and the format, then
 * gives a QAudioSink a PullSource, whose readData the sink calls when it wants more. Samples go
 * from the decoder through gain and fade-in into the sink's buffer. The decoder is held by
 * reference, so it must outlive the CardOutput.
 */
#include "platform/audio/card_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <cmath>

#include "platform/audio/sound_decoder.h"

namespace platform::audio {
namespace {

// Hands the sink the decoded samples as it asks, with the gain and the fade-in applied.
class PullSource : public QIODevice {
public:
    PullSource(SoundDecoder& decoder, double gain, int64_t fadeFrames)
        : m_decoder(decoder)
        , m_gain(gain)
        , m_fadeFrames(fadeFrames) {}

    bool isSequential() const override { return true; }
    // Promises one second, 48000 * 4 = 192000 bytes, until the decoder runs out, because the
    // length left is not known here.
    qint64 bytesAvailable() const override {
        return (m_done ? 0 : kOutputRate * kBytesPerFrame) + QIODevice::bytesAvailable();
    }
    bool done() const { return m_done; }
    void setGain(double gain) { m_gain = gain; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const QByteArray chunk = m_decoder.read(maxSize / kBytesPerFrame);
        if (chunk.isEmpty()) {
            m_done = true;
            return 0;
        }
        const auto* in = reinterpret_cast<const int16_t*>(chunk.constData());
        auto* out = reinterpret_cast<int16_t*>(data);
        const qsizetype samples = chunk.size() / 2;
        for (qsizetype i = 0; i < samples; ++i) {
            // Both channels of a frame share one ramp value. With a 100 ms fade (4800 frames),
            // frame 1200 has ramp 0.25, so a sample of 8000 at gain 0.5 becomes 1000. With no fade
            // the test is false from frame 0 and nothing is divided by zero.
            const int64_t frame = m_produced + i / kOutputChannels;
            const double ramp = frame < m_fadeFrames
                                    ? static_cast<double>(frame) / static_cast<double>(m_fadeFrames)
                                    : 1.0;
            out[i] = static_cast<int16_t>(std::lround(in[i] * m_gain * ramp));
        }
        m_produced += samples / kOutputChannels;
        return chunk.size();
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    SoundDecoder& m_decoder;
    double m_gain;
    int64_t m_fadeFrames;
    int64_t m_produced = 0;
    bool m_done = false;
};

} // namespace

// The sink reads from the source, so it is declared last and thus destroyed first.
struct CardOutput::State {
    std::unique_ptr<PullSource> source;
    std::unique_ptr<QAudioSink> sink;
};

CardOutput::CardOutput()
    : d(std::make_unique<State>()) {}

CardOutput::~CardOutput() {
    if (d->sink) {
        d->sink->stop();
    }
}

std::unique_ptr<CardOutput> CardOutput::start(int device, SoundDecoder& decoder, double gain,
                                              int32_t fadeInMs, int32_t bufferMs) {
    const QList<QAudioDevice> cards = QMediaDevices::audioOutputs();
    if (device < 0 || device >= cards.size()) {
        return nullptr;
    }
    QAudioFormat format;
    format.setSampleRate(kOutputRate);
    format.setChannelCount(kOutputChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!cards[device].isFormatSupported(format)) {
        return nullptr;
    }
    std::unique_ptr<CardOutput> out(new CardOutput());
    out->d->source = std::make_unique<PullSource>(decoder, gain, fadeInMs * kFramesPerMs);
    out->d->source->open(QIODevice::ReadOnly);
    out->d->sink = std::make_unique<QAudioSink>(cards[device], format);
    // Must come before start to take effect; 500 ms gives 500 * 48 * 4 = 96000 bytes.
    out->d->sink->setBufferSize(static_cast<qsizetype>(bufferMs) * kFramesPerMs * kBytesPerFrame);
    out->d->sink->start(out->d->source.get());
    if (out->d->sink->error() != QAudio::NoError) {
        return nullptr;
    }
    return out;
}

double CardOutput::playedMs() const {
    return static_cast<double>(d->sink->processedUSecs()) / 1000.0;
}

bool CardOutput::finished() const {
    // Both tests are needed: once the source is done the sink still plays what it has buffered,
    // and an idle sink alone may just be short of data.
    return d->source->done() && d->sink->state() == QAudio::IdleState;
}

void CardOutput::setGain(double gain) {
    // Heard from the next readData on; samples already in the sink's buffer keep the old gain.
    d->source->setGain(gain);
}

} // namespace platform::audio

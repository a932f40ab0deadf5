/*
 * Plays sounds on a set of players, each routed to a sound card or to a null output that makes no
 * sound. A card output runs by itself and is only polled for its end; for the null output, pump
 * decodes as many frames as the clock says are due and, when a capture is open, mixes them into
 * it. A timer calls pump, and so do the state and position queries, so their answers are current.
 * InitDJSystem must succeed before players accept calls, and LoadSoundFast must fill a player
 * before it can play. Refusals go through fail, which also records the code.
 */
#include "platform/audio/audio_player.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/win/clock.h"
#include "platform/win/paths.h"

namespace platform::audio {
namespace {

constexpr float kLevelMin = -100.0f;
constexpr float kLevelMax = 0.0f;
// How often the playing players are fed while events are processed.
constexpr int kPumpIntervalMs = 10;
constexpr int32_t kLastTriggerKind = 6;

int64_t nowMs() {
    return platform::win::clock::uptimeMilliseconds();
}

// A level in decibels of attenuation as a gain.
double gainOf(float level) {
    // 0 gives 1.0, -20 gives 0.1 and the lowest level, -100, gives 0.00001.
    return std::pow(10.0, static_cast<double>(level) / 20.0);
}

bool nullOnly() {
    return qEnvironmentVariable("TARVIK_AUDIO_NULL_ONLY") == QStringLiteral("1");
}

int32_t roundedMs(double ms) {
    return static_cast<int32_t>(std::llround(ms));
}

} // namespace

QStringList outputDeviceNames() {
    QStringList names;
    if (!nullOnly()) {
        for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
            names << device.description();
        }
    }
    // The null output is last on purpose: PlaySound takes the highest device number for it. With
    // two cards they are 0 and 1 and the null output is 2; with cards left out it is 0.
    names << kNullOutputName;
    return names;
}

AudioPlayerComponent::AudioPlayerComponent()
    : m_timer(std::make_unique<QTimer>()) {
    m_timer->setInterval(kPumpIntervalMs);
    // The timer is also the connection's context, so the connection ends with it. It stays idle
    // until PlaySound starts a player on the null output.
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { pump(); });
}

AudioPlayerComponent::~AudioPlayerComponent() = default;

QString AudioPlayerComponent::fileVersion() const {
    return QStringLiteral("07.00.000");
}

QStringList AudioPlayerComponent::deviceNames() const {
    return outputDeviceNames();
}

int32_t AudioPlayerComponent::InitDJSystem(int32_t players, int64_t window,
                                           const std::array<int16_t, 4>& devices) {
    Q_UNUSED(window);
    const qsizetype count = deviceNames().size();
    // All four devices are checked before one is stored, so a refused start changes no player's
    // routing. With three devices, 0 to 2 pass and 3 is refused. The result is then 0, not the
    // code, because callers test for a value above 0.
    for (const int16_t device : devices) {
        if (device < 0 || device >= count) {
            m_started = false;
            (void)fail(code::kInvalidDevice);
            return 0;
        }
    }
    if (players < 1 || players > static_cast<int32_t>(m_players.size())) {
        (void)fail(code::kOutOfRange);
        return 0;
    }
    for (std::size_t i = 0; i < m_players.size(); ++i) {
        m_players[i].device = devices[i];
    }
    m_started = true;
    return 1;
}

void AudioPlayerComponent::release() {
    for (Player& p : m_players) {
        // Drops the sound, decoder and card output, and also the level and device, which a load or
        // a close would keep.
        p = Player();
    }
    m_timer->stop();
    m_mix.clear();
    m_started = false;
}

int32_t AudioPlayerComponent::reset(int32_t players, int64_t window,
                                    const std::array<int16_t, 4>& devices) {
    release();
    // After release the component counts as not started, so if this start fails the players refuse
    // calls with kNotInitialised.
    return InitDJSystem(players, window, devices);
}

QString AudioPlayerComponent::ControlVersion() const {
    return QStringLiteral("Feedmill audio ") + fileVersion();
}

QString AudioPlayerComponent::EngineVersion() const {
    return decoderVersion();
}

int32_t AudioPlayerComponent::deviceCount() const {
    return static_cast<int32_t>(deviceNames().size());
}

QString AudioPlayerComponent::deviceName(int32_t device) const {
    return deviceNames().value(device);
}

int32_t AudioPlayerComponent::StreamOutputDeviceSet(int16_t& player, int16_t device) {
    return SetPlayerOutputDevice(player, device);
}

int32_t AudioPlayerComponent::SetPlayerOutputDevice(int16_t& player, int16_t device) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    if (device < 0 || device >= deviceCount()) {
        return fail(code::kInvalidDevice);
    }
    // Only stored: a card output already running stays where it is.
    at(player).device = device;
    return 0;
}

int32_t AudioPlayerComponent::fail(int32_t code) {
    m_lastError = code;
    return code;
}

// Returns 0 when the player can be used. The failure codes are non-zero, so callers write the test
// as an if on the result and pass the code on.
int32_t AudioPlayerComponent::check(int16_t player) {
    if (!m_started) {
        return fail(code::kNotInitialised);
    }
    if (player < 0 || player >= static_cast<int16_t>(m_players.size())) {
        return fail(code::kInvalidPlayer);
    }
    return 0;
}

int32_t AudioPlayerComponent::StreamVolumeSet(int16_t& player, float level, int32_t flag) {
    return SetPlayerVolumeEx(player, level, flag);
}

int32_t AudioPlayerComponent::SetPlayerVolumeEx(int16_t& player, float level, int32_t flag) {
    Q_UNUSED(flag);
    if (const int32_t refused = check(player)) {
        return refused;
    }
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(level >= kLevelMin && level <= kLevelMax)) {
        return fail(code::kOutOfRange);
    }
    at(player).level = level;
    // A running card must be told of the new gain; the null output reads the level at each pump.
    if (at(player).card) {
        at(player).card->setGain(gainOf(level));
    }
    return 0;
}

float AudioPlayerComponent::level(int16_t player) const {
    // There is no check here: -1 becomes a huge index and at() throws.
    return m_players.at(static_cast<std::size_t>(player)).level;
}

int32_t AudioPlayerComponent::LoadSoundFast(int16_t& player, const QString& file) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    Player& p = at(player);
    if (p.playing) {
        // Brings the old sound up to the present before its decoder is dropped, so a capture keeps
        // what was due until now.
        pump();
    }
    const QString native = platform::win::toNativePath(file);
    const float level = p.level;
    const int16_t device = p.device;
    // Level and device belong to the player and outlive the sound. Fade lengths do not, so they
    // must be set again after a load.
    p = Player();
    p.level = level;
    p.device = device;
    p.sound = readSoundFacts(native);
    auto decoder = std::make_unique<SoundDecoder>();
    if (!p.sound || !decoder->open(native)) {
        // The old sound is already gone, so a failed load leaves the player empty. A filled sound
        // thus also means that there is an open decoder, which the other methods rely on.
        p.sound.reset();
        return fail(code::kInvalidSoundFile);
    }
    p.decoder = std::move(decoder);
    return 0;
}

// Reads nothing itself: the facts were taken at load time. The duration and rate readers use it as
// their guard.
int32_t AudioPlayerComponent::ReadSoundInfo(int16_t& player) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    return at(player).sound ? 0 : fail(code::kNoSoundLoaded);
}

// On failure ms keeps the caller's value.
int32_t AudioPlayerComponent::soundDuration(int16_t& player, double& ms, int32_t zero) {
    Q_UNUSED(zero);
    const int32_t status = ReadSoundInfo(player);
    if (status == 0) {
        ms = at(player).sound->durationMs;
    }
    return status;
}

int32_t AudioPlayerComponent::soundDurationMs(int16_t& player) {
    const int32_t status = ReadSoundInfo(player);
    // Duration and failure share one result, so callers tell them apart by the sign.
    return status == 0 ? roundedMs(at(player).sound->durationMs) : status;
}

int32_t AudioPlayerComponent::sampleRate(int16_t& player) {
    const int32_t status = ReadSoundInfo(player);
    return status == 0 ? at(player).sound->sampleRate : status;
}

int32_t AudioPlayerComponent::bitRate(int16_t& player) {
    const int32_t status = ReadSoundInfo(player);
    return status == 0 ? at(player).sound->bitRate : status;
}

int32_t AudioPlayerComponent::GetSoundFileDuration(const QString& file) {
    if (!m_started) {
        return fail(code::kNotInitialised);
    }
    const std::optional<SoundFacts> facts = readSoundFacts(platform::win::toNativePath(file));
    return facts ? roundedMs(facts->durationMs) : fail(code::kInvalidSoundFile);
}

int32_t AudioPlayerComponent::CloseSound(int16_t& player) {
    if (const int32_t refused = withSound(player)) {
        return refused;
    }
    if (at(player).playing) {
        pump();
    }
    const float level = at(player).level;
    const int16_t device = at(player).device;
    at(player) = Player();
    at(player).level = level;
    at(player).device = device;
    if (!anyPlaying()) {
        m_timer->stop();
    }
    return 0;
}

int32_t AudioPlayerComponent::withSound(int16_t player) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    return at(player).sound ? 0 : fail(code::kNoSoundLoaded);
}

// Counts players on the null output only. It decides whether the timer and the capture are needed,
// and a sound on a card needs neither.
bool AudioPlayerComponent::anyPlaying() const {
    return std::any_of(m_players.begin(), m_players.end(),
                       [](const Player& p) { return p.playing && !p.card; });
}

double AudioPlayerComponent::currentPosition(const Player& p) const {
    if (!p.playing) {
        return p.positionMs;
    }
    const double played = p.card ? p.card->playedMs() : static_cast<double>(nowMs() - p.startedAt);
    // positionMs is where the current run began, at the last play or seek. A run from 30000 that
    // has lasted 2000 ms gives 32000; the cap keeps a late query from passing the end of the
    // sound.
    return std::min(p.positionMs + played, p.sound->durationMs);
}

bool AudioPlayerComponent::startOnCard(Player& p) {
    // Level, fade-in and buffer length are handed over here; a later change of fade or buffer
    // waits for the next start.
    p.card = CardOutput::start(p.device, *p.decoder, gainOf(p.level), p.fadeInMs, m_bufferMs);
    return p.card != nullptr;
}

void AudioPlayerComponent::followCards() {
    for (Player& p : m_players) {
        if (p.card && p.card->finished()) {
            p.card.reset();
            p.playing = false;
            // The sound stays loaded. The flag makes playerState answer empty and makes the next
            // PlaySound begin at 0.
            p.ended = true;
            p.positionMs = p.sound->durationMs;
        }
    }
}

int32_t AudioPlayerComponent::SeekSound(int16_t& player, int32_t ms) {
    if (const int32_t refused = withSound(player)) {
        return refused;
    }
    Player& p = at(player);
    if (ms < 0 || ms > p.sound->durationMs) {
        return fail(code::kOutOfRange);
    }
    if (p.playing) {
        pump();
    }
    // Read after pump, which drops a card that has finished.
    const bool onCard = p.card != nullptr;
    // The card was started on this decoder, so it goes before the decoder is moved.
    p.card.reset();
    if (!p.decoder->seek(ms)) {
        p.playing = false;
        return fail(code::kOutOfRange);
    }
    // A seek after the end makes PlaySound start from ms instead of rewinding to 0.
    p.ended = false;
    p.positionMs = ms;
    if (onCard && p.playing && !startOnCard(p)) {
        p.playing = false;
        return fail(code::kInvalidDriver);
    }
    if (p.playing) {
        p.startedAt = nowMs();
        p.produced = 0;
        // A new run starts here, counted from zero frames. If the capture began at 10000 ms and
        // the seek comes at 12500, the run belongs 2500 * kFramesPerMs frames into the capture.
        p.captureFrame = (p.startedAt - m_captureStart) * kFramesPerMs;
    }
    return 0;
}

int32_t AudioPlayerComponent::PlaySound(int16_t& player) {
    if (const int32_t refused = withSound(player)) {
        return refused;
    }
    Player& p = at(player);
    // Playing again neither restarts nor rewinds a sound that is under way.
    if (p.playing) {
        return 0;
    }
    if (p.ended) {
        (void)p.decoder->seek(0);
        p.positionMs = 0;
        p.ended = false;
    }
    // Taken once, so the first player's start and the capture's start are the same instant and its
    // captureFrame is exactly 0.
    const int64_t now = nowMs();
    // The null output is the last device; the ones before it are the sound cards.
    if (p.device < deviceCount() - 1) {
        if (!startOnCard(p)) {
            return fail(code::kInvalidDriver);
        }
        p.playing = true;
        p.startedAt = now;
        return 0;
    }
    // The first sound on the null output opens a new capture timeline. Players that join while it
    // runs are placed by their distance from m_captureStart.
    if (!anyPlaying()) {
        m_captureStart = now;
        m_captureWritten = 0;
        m_mix.clear();
        const QString capture = qEnvironmentVariable("TARVIK_AUDIO_CAPTURE");
        if (!capture.isEmpty()) {
            (void)m_capture.start(capture);
        }
        m_timer->start();
    }
    p.playing = true;
    p.startedAt = now;
    p.produced = 0;
    p.captureFrame = (now - m_captureStart) * kFramesPerMs;
    return 0;
}

int32_t AudioPlayerComponent::StopSound(int16_t& player) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    if (!at(player).sound) {
        return fail(code::kNothingToStop);
    }
    Player& p = at(player);
    if (p.playing) {
        pump();
        // Tested again because pump may just have ended the sound.
        if (p.playing) {
            // Must come before the next two lines: once playing is false, currentPosition returns
            // the old start position, and it needs the card to know how much was played.
            p.positionMs = currentPosition(p);
            p.playing = false;
            p.card.reset();
            // A stop ends the sound at once: what was decoded ahead is dropped.
            (void)p.decoder->seek(p.positionMs);
        }
    }
    if (!anyPlaying()) {
        // Written frames plus those still in the mix: all that was mixed is saved and no silence
        // is added.
        flushCapture(m_captureWritten + static_cast<int64_t>(m_mix.size()) / kOutputChannels);
        m_timer->stop();
    }
    return 0;
}

int32_t AudioPlayerComponent::playerState(int16_t& player) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    // Lets a sound that has run out since the last timer tick show as ended.
    pump();
    const Player& p = at(player);
    if (!p.sound || p.ended) {
        return kStateEmpty;
    }
    return p.playing ? kStatePlaying : kStateStopped;
}

int32_t AudioPlayerComponent::position(int16_t& player, double& ms, int32_t zero) {
    Q_UNUSED(zero);
    if (const int32_t refused = withSound(player)) {
        return refused;
    }
    pump();
    ms = currentPosition(at(player));
    return 0;
}

int32_t AudioPlayerComponent::positionMs(int16_t& player) {
    double ms = 0.0;
    const int32_t status = position(player, ms, 0);
    return status == 0 ? static_cast<int32_t>(std::llround(ms)) : status;
}

int32_t AudioPlayerComponent::StreamVolumeSmoothingSet(int16_t& player, int32_t on, int32_t ms,
                                                       int32_t one, int32_t kind) {
    Q_UNUSED(one);
    if (const int32_t refused = check(player)) {
        return refused;
    }
    if (ms < 0 || (kind != 1 && kind != 2)) {
        return fail(code::kOutOfRange);
    }
    (kind == 1 ? at(player).fadeInMs : at(player).fadeOutMs) = on != 0 ? ms : 0;
    return 0;
}

int32_t AudioPlayerComponent::SetSmoothingTimeLength(int16_t& player, int32_t fadeInMs,
                                                     int32_t fadeOutMs) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    // Both lengths are checked first, so a refusal changes neither.
    if (fadeInMs < 0 || fadeOutMs < 0) {
        return fail(code::kOutOfRange);
    }
    at(player).fadeInMs = fadeInMs;
    at(player).fadeOutMs = fadeOutMs;
    return 0;
}

int32_t AudioPlayerComponent::RemoveTrigger(int16_t& player, int32_t kind) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    // No member sets a trigger, so there is never one to remove.
    return fail(kind < 0 || kind > kLastTriggerKind ? code::kOutOfRange : code::kNoSuchTrigger);
}

void AudioPlayerComponent::pump() {
    followCards();
    if (!anyPlaying()) {
        return;
    }
    // One instant serves all players, so their shares of the mix end at the same point.
    const int64_t now = nowMs();
    const bool capturing = m_capture.isOpen();
    for (Player& p : m_players) {
        if (!p.playing || p.card) {
            continue;
        }
        // Worked out from the whole run, not from the last tick, so late ticks do not add up to
        // drift. A run that is 30 ms old with 20 ms produced needs 10 ms of frames.
        const int64_t need = (now - p.startedAt) * kFramesPerMs - p.produced;
        if (need <= 0) {
            continue;
        }
        // Decoding goes on without a capture too, since this is how the end of the sound is found.
        const QByteArray chunk = p.decoder->read(need);
        const int64_t frames = chunk.size() / kBytesPerFrame;
        if (capturing) {
            // The front of m_mix stands for frame m_captureWritten. A player whose run begins at
            // frame 500, with 300 already written, starts 200 frames in.
            const int64_t offset =
                (p.captureFrame + p.produced - m_captureWritten) * kOutputChannels;
            const std::size_t end = static_cast<std::size_t>(offset + frames * kOutputChannels);
            if (m_mix.size() < end) {
                // New room is silent, and samples are added to it, so overlapping players sum up.
                m_mix.resize(end, 0);
            }
            const double gain = gainOf(p.level);
            const int64_t fadeFrames = p.fadeInMs * kFramesPerMs;
            const auto* samples = reinterpret_cast<const int16_t*>(chunk.constData());
            for (int64_t i = 0; i < frames * kOutputChannels; ++i) {
                const int64_t frame = p.produced + i / kOutputChannels;
                // The ramp counts frames since the last play or seek: with 1000 fade frames, frame
                // 250 gets 0.25. Without a fade the test is false and nothing is divided by zero.
                const double ramp = frame < fadeFrames ? static_cast<double>(frame) /
                                                             static_cast<double>(fadeFrames)
                                                       : 1.0;
                m_mix[static_cast<std::size_t>(offset + i)] +=
                    static_cast<int32_t>(std::lround(samples[i] * gain * ramp));
            }
        }
        p.produced += frames;
        // A short read alone is not the end. A sound whose last frame exactly met the need ends at
        // the next pump that reads nothing.
        if (frames < need && p.decoder->atEnd()) {
            p.playing = false;
            p.ended = true;
            p.positionMs = p.sound->durationMs;
        }
    }
    if (anyPlaying()) {
        // Written up to now even if players gave less; flushCapture fills the gap with silence.
        flushCapture((now - m_captureStart) * kFramesPerMs);
    } else {
        // The capture ends with the last sound, however late this pump came.
        flushCapture(m_captureWritten + static_cast<int64_t>(m_mix.size()) / kOutputChannels);
        m_timer->stop();
    }
}

// Writes the mix up to a frame counted from the capture's start. Without an open file, or with
// nothing new, it changes nothing.
void AudioPlayerComponent::flushCapture(int64_t upTo) {
    const int64_t frames = upTo - m_captureWritten;
    if (frames <= 0 || !m_capture.isOpen()) {
        return;
    }
    const std::size_t samples = static_cast<std::size_t>(frames * kOutputChannels);
    if (m_mix.size() < samples) {
        m_mix.resize(samples, 0);
    }
    QByteArray out(static_cast<qsizetype>(samples * 2), Qt::Uninitialized);
    auto* dst = reinterpret_cast<int16_t*>(out.data());
    for (std::size_t i = 0; i < samples; ++i) {
        // Sums can exceed 16 bits: 30000 + 10000 is written as 32767 instead of wrapping to a
        // negative sample.
        dst[i] = static_cast<int16_t>(std::clamp<int32_t>(
            m_mix[i], std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    }
    // Removing the written samples and moving m_captureWritten belong together; otherwise pump
    // would place later sound at the wrong offset.
    m_mix.erase(m_mix.begin(), m_mix.begin() + static_cast<std::ptrdiff_t>(samples));
    m_capture.append(out);
    m_captureWritten = upTo;
}

} // namespace platform::audio

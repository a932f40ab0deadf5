/*
 * Keeps the state of four players without playing them: InitDJSystem opens the component for use,
 * loading stores a file's facts in a player, and the duration and rate queries answer from those
 * facts without reading the file again. Calls that name a player pass through check first, and a
 * refusal goes through fail, which both records and returns the code.
 */
#include "platform/audio/null_output.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <cmath>

#include "platform/win/paths.h"

namespace platform::audio {
namespace {

constexpr float kLevelMin = -100.0f;
constexpr float kLevelMax = 0.0f;

bool nullOnly() {
    return qEnvironmentVariable("TARVIK_AUDIO_NULL_ONLY") == QStringLiteral("1");
}

// Halves round away from zero: 1234.5 becomes 1235.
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
    // Added last, so the cards keep their own positions from 0 and the null output's index equals
    // the number of cards.
    names << kNullOutputName;
    return names;
}

QString NullOutputComponent::fileVersion() const {
    return QStringLiteral("07.00.000");
}

QStringList NullOutputComponent::deviceNames() const {
    return outputDeviceNames();
}

// Returns 1 on success and 0 on refusal, unlike the player calls, where 0 means success; the
// reason for a refusal is in lastError. With two cards listed, device numbers 0 to 2 are accepted,
// and all four entries must be valid however few players are asked for.
int32_t NullOutputComponent::InitDJSystem(int32_t players, int64_t window,
                                          const std::array<int16_t, 4>& devices) {
    Q_UNUSED(window);
    const qsizetype count = deviceNames().size();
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
    m_started = true;
    return 1;
}

// The only place that writes m_lastError, so a call that succeeds leaves the earlier error in
// place.
int32_t NullOutputComponent::fail(int32_t code) {
    m_lastError = code;
    return code;
}

// Returns 0 when the player may be used. at does not check its index, so this must come before it.
int32_t NullOutputComponent::check(int16_t player) {
    if (!m_started) {
        return fail(code::kNotInitialised);
    }
    if (player < 0 || player >= static_cast<int16_t>(m_players.size())) {
        return fail(code::kInvalidPlayer);
    }
    return 0;
}

int32_t NullOutputComponent::StreamVolumeSet(int16_t& player, float level, int32_t flag) {
    return SetPlayerVolumeEx(player, level, flag);
}

int32_t NullOutputComponent::SetPlayerVolumeEx(int16_t& player, float level, int32_t flag) {
    Q_UNUSED(flag);
    if (const int32_t refused = check(player)) {
        return refused;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(level >= kLevelMin && level <= kLevelMax)) {
        return fail(code::kOutOfRange);
    }
    at(player).level = level;
    return 0;
}

float NullOutputComponent::level(int16_t player) const {
    // Skips check, but the array's at throws for an index outside 0 to 3; a negative number turns
    // into a huge one and throws too.
    return m_players.at(static_cast<std::size_t>(player)).level;
}

int32_t NullOutputComponent::LoadSoundFast(int16_t& player, const QString& file) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    // The old facts are replaced before the result is known, so a failed load leaves the player
    // with no sound.
    at(player).sound = readSoundFacts(platform::win::toNativePath(file));
    return at(player).sound ? 0 : fail(code::kInvalidSoundFile);
}

int32_t NullOutputComponent::ReadSoundInfo(int16_t& player) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    return at(player).sound ? 0 : fail(code::kNoSoundLoaded);
}

int32_t NullOutputComponent::soundDuration(int16_t& player, double& ms, int32_t zero) {
    Q_UNUSED(zero);
    const int32_t status = ReadSoundInfo(player);
    if (status == 0) {
        // Written only on success; otherwise the caller's ms stays untouched.
        ms = at(player).sound->durationMs;
    }
    return status;
}

int32_t NullOutputComponent::soundDurationMs(int16_t& player) {
    const int32_t status = ReadSoundInfo(player);
    return status == 0 ? roundedMs(at(player).sound->durationMs) : status;
}

int32_t NullOutputComponent::sampleRate(int16_t& player) {
    const int32_t status = ReadSoundInfo(player);
    return status == 0 ? at(player).sound->sampleRate : status;
}

int32_t NullOutputComponent::bitRate(int16_t& player) {
    const int32_t status = ReadSoundInfo(player);
    return status == 0 ? at(player).sound->bitRate : status;
}

// Reads the file directly and touches no player, so loaded sounds stay as they are.
int32_t NullOutputComponent::GetSoundFileDuration(const QString& file) {
    if (!m_started) {
        return fail(code::kNotInitialised);
    }
    const std::optional<SoundFacts> facts = readSoundFacts(platform::win::toNativePath(file));
    return facts ? roundedMs(facts->durationMs) : fail(code::kInvalidSoundFile);
}

int32_t NullOutputComponent::CloseSound(int16_t& player) {
    if (const int32_t refused = check(player)) {
        return refused;
    }
    if (!at(player).sound) {
        return fail(code::kNoSoundLoaded);
    }
    at(player).sound.reset();
    return 0;
}

} // namespace platform::audio

#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace platform::audio {

// What the program calls of the audio player component: one instance per audio output, each
// driving players 0 to 3. Members return 0 for success and a negative code otherwise.
class AudioComponent {
public:
    virtual ~AudioComponent() = default;

    // The version of the component's file, "07.00.000" (major, minor, fourth number); empty
    // when it carries none.
    [[nodiscard]] virtual QString fileVersion() const = 0;
    // The output devices, in the component's order: a device's number is its position.
    [[nodiscard]] virtual QStringList deviceNames() const = 0;
    // Starts the component: the player count, the main window's handle and the device of each
    // player. Above 0 when started.
    [[nodiscard]] virtual int32_t InitDJSystem(int32_t players, int64_t window,
                                               const std::array<int16_t, 4>& devices) = 0;
    // Stops and releases everything; the component must be started again.
    virtual void release() = 0;
    // Releases, then starts again with the start's arguments.
    [[nodiscard]] virtual int32_t reset(int32_t players, int64_t window,
                                        const std::array<int16_t, 4>& devices) = 0;
    // The code of the last failure, 0 when none.
    [[nodiscard]] virtual int32_t lastError() const = 0;
    // The component's version text and its decoding library's.
    [[nodiscard]] virtual QString ControlVersion() const = 0;
    [[nodiscard]] virtual QString EngineVersion() const = 0;
    // The device count and a device's name (empty for a number not in the list).
    [[nodiscard]] virtual int32_t deviceCount() const = 0;
    [[nodiscard]] virtual QString deviceName(int32_t device) const = 0;
    // Routes a player to a device: from version 5 through the stream, below it the player.
    [[nodiscard]] virtual int32_t StreamOutputDeviceSet(int16_t& player, int16_t device) = 0;
    [[nodiscard]] virtual int32_t SetPlayerOutputDevice(int16_t& player, int16_t device) = 0;
    // Property 119: the output buffer length in milliseconds.
    virtual void setBufferLength(int32_t ms) = 0;
    // The volume of a player: from version 5 through the stream, below it through the player.
    [[nodiscard]] virtual int32_t StreamVolumeSet(int16_t& player, float level, int32_t flag) = 0;
    [[nodiscard]] virtual int32_t SetPlayerVolumeEx(int16_t& player, float level, int32_t flag) = 0;
    // Loads a sound file (a Windows path) into a player, replacing what it held.
    [[nodiscard]] virtual int32_t LoadSoundFast(int16_t& player, const QString& file) = 0;
    // Makes the loaded sound's facts available to the three readers below.
    [[nodiscard]] virtual int32_t ReadSoundInfo(int16_t& player) = 0;
    // The loaded sound's duration: from version 7 into `ms` with a status, below it as the result
    // (negative: a failure code).
    [[nodiscard]] virtual int32_t soundDuration(int16_t& player, double& ms, int32_t zero) = 0;
    [[nodiscard]] virtual int32_t soundDurationMs(int16_t& player) = 0;
    // The loaded sound's sample rate (Hz) and bit rate (kbit/s); negative: a failure code.
    [[nodiscard]] virtual int32_t sampleRate(int16_t& player) = 0;
    [[nodiscard]] virtual int32_t bitRate(int16_t& player) = 0;
    // A file's duration in milliseconds without loading it; negative when it cannot be read
    // (lastError() then tells why).
    [[nodiscard]] virtual int32_t GetSoundFileDuration(const QString& file) = 0;
    // Empties a player.
    [[nodiscard]] virtual int32_t CloseSound(int16_t& player) = 0;
    // Moves a player's position (ms); plays, stops at once.
    [[nodiscard]] virtual int32_t SeekSound(int16_t& player, int32_t ms) = 0;
    [[nodiscard]] virtual int32_t PlaySound(int16_t& player) = 0;
    [[nodiscard]] virtual int32_t StopSound(int16_t& player) = 0;
    // 1 playing, 3 loaded and stopped, 0 empty or at the end of its sound.
    [[nodiscard]] virtual int32_t playerState(int16_t& player) = 0;
    // The position: from version 7 into `ms` with a status, below it as the result.
    [[nodiscard]] virtual int32_t position(int16_t& player, double& ms, int32_t zero) = 0;
    [[nodiscard]] virtual int32_t positionMs(int16_t& player) = 0;
    // Fade lengths (ms): from version 7 one at a time (on 1 or 0, length, 1, kind 1 fade-in or
    // 2 fade-out), below it both together. A fade-in ramps the gain up from silence when the
    // player starts; a stop ends the sound at once.
    [[nodiscard]] virtual int32_t StreamVolumeSmoothingSet(int16_t& player, int32_t on, int32_t ms,
                                                           int32_t one, int32_t kind) = 0;
    [[nodiscard]] virtual int32_t SetSmoothingTimeLength(int16_t& player, int32_t fadeInMs,
                                                         int32_t fadeOutMs) = 0;
    // Removes a player's trigger of a kind (0 to 6).
    [[nodiscard]] virtual int32_t RemoveTrigger(int16_t& player, int32_t kind) = 0;
};

// Player states.
inline constexpr int32_t kStateEmpty = 0;
inline constexpr int32_t kStatePlaying = 1;
inline constexpr int32_t kStateStopped = 3;

// The component's codes that ours answers.
namespace code {
inline constexpr int32_t kInvalidPlayer = -1;
inline constexpr int32_t kOutOfRange = -3;
inline constexpr int32_t kInvalidSoundFile = -6;
inline constexpr int32_t kNoSoundLoaded = -20;
inline constexpr int32_t kInvalidDriver = -22;
inline constexpr int32_t kNoSuchTrigger = -34;
inline constexpr int32_t kNotInitialised = -49;
inline constexpr int32_t kInvalidDevice = -139;
// StopSound on an empty player: the callers take the player as stopped.
inline constexpr int32_t kNothingToStop = -100;
} // namespace code

// The elements of the main window's component array, one per audio output.
inline constexpr int16_t kComponentCount = 1;
// Element `element` of the array, nullptr when there is no such element.
[[nodiscard]] AudioComponent* componentAt(int16_t element);
// Puts one component (a test's fake) in place of every element; nullptr puts the program's own
// back.
void setComponentForTests(AudioComponent* component);

} // namespace platform::audio

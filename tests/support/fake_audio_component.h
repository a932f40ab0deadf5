#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <utility>
#include <vector>

#include "platform/audio/audio_component.h"

namespace testsupport {

// Where the output start looks for the component's control file on this platform.
inline const QString kControlFile = QStringLiteral("C:\\Windows\\System32\\amp3dj.ocx");

// Stands in for every element of the audio component array while it lives: it records each call
// with its arguments and answers the codes a test scripted (0 otherwise).
class FakeAudioComponent : public platform::audio::AudioComponent {
public:
    struct Call {
        QString member;
        QVariantList args;
    };

    FakeAudioComponent();
    ~FakeAudioComponent() override;
    FakeAudioComponent(const FakeAudioComponent&) = delete;
    FakeAudioComponent& operator=(const FakeAudioComponent&) = delete;

    // The code that `member` answers for `player`.
    void script(const QString& member, int16_t player, int32_t code);
    // The codes that the next calls of `member` answer, one per call, whatever the player;
    // they come before the per-player codes.
    void scriptCalls(const QString& member, std::vector<int32_t> codes);
    // The calls of one member, in order.
    [[nodiscard]] std::vector<Call> callsOf(const QString& member) const;
    // Every call as "Member(a,b,...)", in order.
    [[nodiscard]] QStringList callTexts() const;

    // The version of the component's file, and of its control file kControlFile while the fake
    // lives (when that file exists).
    QString version = QStringLiteral("07.00.000");
    QStringList devices{QStringLiteral("Sortie muette")};
    int32_t initResult = 1;
    std::vector<Call> calls;

    [[nodiscard]] QString fileVersion() const override { return version; }
    [[nodiscard]] QStringList deviceNames() const override { return devices; }
    [[nodiscard]] int32_t InitDJSystem(int32_t players, int64_t window,
                                       const std::array<int16_t, 4>& playerDevices) override;
    void release() override { calls.push_back({QStringLiteral("release"), {}}); }
    [[nodiscard]] int32_t reset(int32_t players, int64_t window,
                                const std::array<int16_t, 4>& playerDevices) override;
    [[nodiscard]] int32_t lastError() const override { return m_lastError; }
    [[nodiscard]] QString ControlVersion() const override { return version; }
    [[nodiscard]] QString EngineVersion() const override { return QStringLiteral("fake"); }
    [[nodiscard]] int32_t deviceCount() const override {
        return static_cast<int32_t>(devices.size());
    }
    [[nodiscard]] QString deviceName(int32_t device) const override {
        return devices.value(device);
    }
    [[nodiscard]] int32_t StreamOutputDeviceSet(int16_t& player, int16_t device) override;
    [[nodiscard]] int32_t SetPlayerOutputDevice(int16_t& player, int16_t device) override;
    void setBufferLength(int32_t ms) override {
        calls.push_back({QStringLiteral("setBufferLength"), {ms}});
    }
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

    // What the fact readers answer when no code is scripted.
    double durationMs = 0.0;
    int32_t rate = 0;
    int32_t kbps = 0;
    int32_t state = 0;
    double positionValue = 0.0;

private:
    // Records the call and answers the scripted code of the member for the player (0 without
    // one); a negative answer becomes the last error.
    [[nodiscard]] int32_t answer(const QString& member, int16_t player, QVariantList args);
    int32_t m_lastError = 0;
    std::map<std::pair<QString, int16_t>, int32_t> m_codes;
    std::map<QString, std::vector<int32_t>> m_nextCodes;
};

} // namespace testsupport

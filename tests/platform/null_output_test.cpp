// The null output: listed after the sound cards, alone when asked, and every operation of its
// component succeeds for a player 0 to 3 and a level of the slider's range.
#include <QProcess>

#include <gtest/gtest.h>

#include "platform/audio/audio_component.h"
#include "platform/audio/audio_player.h"
#include "scoped_env.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

TEST(NullOutput, IsListedLastAndAloneWhenAsked) {
    testsupport::TestSite site; // sets TARVIK_AUDIO_NULL_ONLY=1
    EXPECT_EQ(platform::audio::outputDeviceNames(), QStringList{u"Sortie muette"_s});
    // This takes the place of the 1 set by the site. Without sound cards the list still holds the
    // null output alone, so the checks below ask only that its name comes last and just once.
    testsupport::ScopedEnv all("TARVIK_AUDIO_NULL_ONLY", QByteArray("0"));
    const QStringList devices = platform::audio::outputDeviceNames();
    ASSERT_FALSE(devices.isEmpty());
    EXPECT_EQ(devices.last(), u"Sortie muette"_s);
    EXPECT_EQ(devices.count(u"Sortie muette"_s), 1);
}

TEST(NullOutput, TheProgramsComponentSucceedsWithinItsRanges) {
    testsupport::TestSite site;
    platform::audio::AudioComponent* component = platform::audio::componentAt(0);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(platform::audio::componentAt(1), nullptr);
    EXPECT_EQ(platform::audio::componentAt(-1), nullptr);
    // Here success is a result above 0, while the setters below answer 0 for success and a
    // negative code for a refusal.
    EXPECT_GT(component->InitDJSystem(4, 0, {0, 0, 0, 0}), 0);
    struct Case {
        int16_t player;
        float level;
        int32_t code;
    };
    // The range of levels takes in both its ends: -100 and 0 give 0, while -101 and 5 give -3.
    // Players 4 and -1 give -1 at the valid level -20.
    const Case cases[] = {{0, -20, 0},   {3, 0, 0},  {2, -100, 0}, {4, -20, -1},
                          {-1, -20, -1}, {1, 5, -3}, {1, -101, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        SCOPED_TRACE(c.level);
        int16_t player = c.player;
        EXPECT_EQ(component->StreamVolumeSet(player, c.level, 1), c.code);
        EXPECT_EQ(component->SetPlayerVolumeEx(player, c.level, 1), c.code);
    }
}

TEST(NullOutput, NamesItsVersionsDevicesAndRoutesPlayers) {
    testsupport::TestSite site;
    platform::audio::AudioPlayerComponent component;
    EXPECT_EQ(component.deviceCount(), 1);
    EXPECT_EQ(component.deviceName(0), u"Sortie muette"_s);
    EXPECT_EQ(component.deviceName(1), QString());
    // These names and versions are asked for before InitDJSystem, so they must not depend on it.
    EXPECT_TRUE(component.ControlVersion().endsWith(component.fileVersion()));
    // The decoding library's version, as its own tool gives it.
    QProcess probe;
    probe.start(u"ffprobe"_s, {u"-version"_s});
    ASSERT_TRUE(probe.waitForFinished(30000)) << "ffprobe is needed";
    const QString engine = component.EngineVersion();
    ASSERT_TRUE(engine.startsWith(u"FFmpeg "_s));
    // Skipping the seven characters of "FFmpeg " leaves the bare version, which must occur in what
    // ffprobe prints.
    EXPECT_TRUE(QString::fromUtf8(probe.readAllStandardOutput()).contains(engine.mid(7)))
        << engine.toStdString();

    ASSERT_GT(component.InitDJSystem(4, 0, {0, 0, 0, 0}), 0);
    struct Case {
        int16_t player;
        int16_t device;
        int32_t code;
    };
    // With one device only index 0 is valid: 1 and -1 give -139. Player 4 gives -1 although its
    // device exists.
    const Case cases[] = {{0, 0, 0}, {3, 0, 0}, {1, 1, -139}, {1, -1, -139}, {4, 0, -1}};
    for (const Case& c : cases) {
        // One number tells both values: player 3 with device 0 shows as 300, player 1 with device
        // -1 as 99.
        SCOPED_TRACE(c.player * 100 + c.device);
        int16_t player = c.player;
        EXPECT_EQ(component.StreamOutputDeviceSet(player, c.device), c.code);
        EXPECT_EQ(component.SetPlayerOutputDevice(player, c.device), c.code);
    }

    component.release();
    int16_t player = 0;
    // Once released, even a valid player and level give -49. The same call gives 0 again after
    // reset, whose own success is a result above 0.
    EXPECT_EQ(component.SetPlayerVolumeEx(player, -10, 1), -49) << "released";
    EXPECT_GT(component.reset(4, 0, {0, 0, 0, 0}), 0);
    EXPECT_EQ(component.SetPlayerVolumeEx(player, -10, 1), 0);
}

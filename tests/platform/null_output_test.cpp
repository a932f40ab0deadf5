// The null output: listed after the sound cards, alone when asked, and every operation of its
// component succeeds for a player 0 to 3 and a level of the slider's range.
#include <gtest/gtest.h>

#include "platform/audio/audio_component.h"
#include "platform/audio/null_output.h"
#include "scoped_env.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

TEST(NullOutput, IsListedLastAndAloneWhenAsked) {
    testsupport::TestSite site; // sets TARVIK_AUDIO_NULL_ONLY=1
    EXPECT_EQ(platform::audio::outputDeviceNames(), QStringList{u"Sortie muette"_s});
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
    EXPECT_GT(component->InitDJSystem(4, 0, {0, 0, 0, 0}), 0);
    struct Case {
        int16_t player;
        float level;
        int32_t code;
    };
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

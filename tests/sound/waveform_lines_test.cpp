// The waveform's lines as numbers: levels scaled by the picture's height and gain, smoothed over
// three columns, sampled at the picture's width; the grid's ticks by the sound's length.
#include <gtest/gtest.h>

#include "sound/waveform.h"

namespace wf = sound::waveform;

namespace {

// 1635 twips high: a gain of 1.3, so level 10 is 13 units of a 100-unit picture.
constexpr wf::Picture kPicture{4, 100, 1635};

QByteArray table(std::initializer_list<int> levels) {
    QByteArray t(1, '\0');
    for (int v : levels) {
        t.append(static_cast<char>(v));
    }
    return t;
}

TEST(WaveformLines, LevelsScaledSmoothedAndCentred) {
    struct Case {
        const char* name;
        wf::Levels levels;
        std::vector<wf::Line> lines;
    };
    const std::vector<Case> cases{
        {"steady level",
         {table({10, 10, 10, 10}), 4, 0, 1.0f},
         {{1, 63, 37}, {2, 63, 37}, {3, 63, 37}, {4, 63, 37}}},
        {"one peak fades over three columns",
         {table({30, 0, 0, 0}), 4, 0, 1.0f},
         {{1, 89, 11}, {2, 69, 31}, {3, 63, 37}, {4, 50, 50}}},
        {"silence marks stay one unit",
         {table({1, 1, 1, 1}), 4, 0, 1.0f},
         {{1, 51, 49}, {2, 51, 49}, {3, 51, 49}, {4, 51, 49}}},
        {"a correction scales and floors",
         {table({10, 10, 10, 10}), 4, 0, 0.5f},
         {{1, 56, 44}, {2, 56, 44}, {3, 56, 44}, {4, 56, 44}}},
        {"a table shorter than its count stops",
         {table({10, 10}), 4, 0, 1.0f},
         {{1, 63, 37}, {2, 63, 37}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wf::Drawing d = wf::levelLines(c.levels, kPicture);
        EXPECT_FLOAT_EQ(d.zoom, 1.0f);
        EXPECT_EQ(d.lines, c.lines);
    }
}

TEST(WaveformLines, ZoomFollowsTheWidthAndNoLevelDrawsNothing) {
    // Ten levels on four columns: one every 2.5 levels (2, 5, 7, 10 as the zoom is a float).
    const wf::Drawing d =
        wf::levelLines({table({0, 10, 0, 0, 20, 0, 0, 30, 0, 40}), 10, 0, 1.0f}, kPicture);
    EXPECT_FLOAT_EQ(d.zoom, 0.4f);
    ASSERT_EQ(d.lines.size(), 4U);
    EXPECT_EQ(d.lines[0], (wf::Line{1, 63, 37}));
    EXPECT_EQ(d.lines[1].x, 2);
    EXPECT_EQ(d.lines[3].x, 4);

    const wf::Drawing none = wf::levelLines({table({}), 0, 0, 1.0f}, kPicture);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_FLOAT_EQ(none.zoom, 1.0f);
}

TEST(WaveformLines, GridStepsByTheSoundsLength) {
    struct Case {
        int32_t duration;
        int width;
        int major, minor;
    };
    // 1500 twips high: 100 units, ticks of 4 at the top and from 94 at the bottom.
    const Case cases[] = {
        {10000, 100, 5, 1}, {30000, 300, 20, 5}, {120500, 120, 60, 15}, {1200000, 1200, 600, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        const int seconds = c.duration / 1000;
        std::vector<wf::Line> expected;
        for (int t = 1; t <= seconds; ++t) {
            const int x = t * c.width / seconds;
            if (t % c.major == 0) {
                expected.push_back({x, 0, 100});
            } else if (t % c.minor == 0) {
                expected.push_back({x, 0, 4});
                expected.push_back({x, 94, 100});
            }
        }
        EXPECT_EQ(wf::gridLines(c.duration, {c.width, 100, 1500}), expected);
    }
    EXPECT_TRUE(wf::gridLines(999, {100, 100, 1500}).empty());
}

} // namespace

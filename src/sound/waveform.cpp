/*
 * Turns a sound's level table into vertical lines and its duration into a time grid, leaving the
 * drawing to the caller. Both functions work from their arguments alone and keep nothing between
 * calls. A level is scaled to the picture, corrected, smoothed with the levels before it and then
 * mirrored about the middle.
 */
#include "sound/waveform.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

#include "common/numbers.h"

namespace sound::waveform {

namespace {

// One twip in 650 of the picture's height adds to the height gain.
constexpr double kTwipsParGain = 650.0;
constexpr std::size_t kSmoothing = 3;

int rounded(double value) {
    return static_cast<int>(common::roundHalfEven(value));
}

} // namespace

Drawing levelLines(const Levels& levels, const Picture& picture) {
    Drawing d;
    if (levels.count < 1) {
        return d;
    }
    const int milieu = rounded(picture.height / 2.0);
    // Picture width per level: 1000 levels on a width of 500 give 0.5, so column 100 shows level
    // 100 / 0.5 = 200.
    d.zoom = static_cast<float>(picture.width) / static_cast<float>(levels.count);
    int first = 1;
    int last = rounded(static_cast<double>(picture.width) + levels.firstShown);
    if (last > levels.count) {
        first = std::max(1, rounded(static_cast<double>(last) - picture.width));
        last = std::max(last, first);
    }
    // A picture of no width gives 0, which the column loop would divide by.
    if (d.zoom == 0.0f) {
        d.zoom = 1.0f;
    }
    const auto g = common::toInt16(picture.heightTwips / kTwipsParGain);
    // Each gain step adds 15 %: 1950 twips give g = 3 and f = 1.3. On a height of 130, level 20
    // then becomes 130 * 20 / (100 / 1.3), rounded to 34.
    const float f = 1.0f + 0.15f * static_cast<float>(g - 1);
    const auto borne = static_cast<int32_t>(levels.table.size()) - 1;

    std::deque<int16_t> window;
    int x = 0;
    for (int p = first; p <= last; ++p) {
        const int32_t i = rounded(static_cast<double>(p) / static_cast<double>(d.zoom));
        // The table may be shorter than `count` says, so both limits end the loop before the read.
        if (i > levels.count || i > borne) {
            break;
        }
        int32_t v = static_cast<uint8_t>(levels.table.at(i));
        // Silence skips gain and correction and stays 1, a thin line about the middle.
        if (v != 1) {
            if (f > 0.0f) {
                v = rounded(static_cast<float>(picture.height) * static_cast<float>(v) /
                            (100.0f / f));
                v = static_cast<int32_t>(std::floor(levels.correction * static_cast<float>(v)));
            } else {
                v = 0;
            }
        }
        if (window.size() == kSmoothing) {
            window.pop_front();
        }
        window.push_back(static_cast<int16_t>(v));
        // Dividing by the levels held so far keeps the first two lines at full height: 30, 60, 90,
        // 60 give 30, 45, 60, 70.
        const int h =
            std::accumulate(window.begin(), window.end(), 0) / static_cast<int>(window.size());
        ++x;
        d.lines.push_back({x, milieu + h, milieu - h});
    }
    return d;
}

std::vector<Line> gridLines(int32_t duration, const Picture& picture) {
    const int16_t s = common::toInt16(std::floor(duration / 1000.0));
    int major = 600;
    int minor = 60;
    if (s >= 0 && s <= 20) {
        major = 5;
        minor = 1;
    } else if (s >= 21 && s <= 60) {
        major = 20;
        minor = 5;
    } else if (s >= 61 && s <= 600) {
        major = 60;
        minor = 15;
    }
    const double h = picture.heightTwips / 15.0;
    std::vector<Line> lines;
    // With no whole second the loop never runs, so `s` is not 0 in the division. A sound of 45 s
    // gets full lines at 20 and 40 and ticks at the other multiples of 5.
    for (int t = 1; t <= s; ++t) {
        const int x = rounded(static_cast<double>(t) / s * picture.width);
        if (t % major == 0) {
            lines.push_back({x, 0, rounded(h)});
        } else if (t % minor == 0) {
            lines.push_back({x, 0, rounded(0.04 * h)});
            lines.push_back({x, rounded(0.94 * h), rounded(h)});
        }
    }
    return lines;
}

} // namespace sound::waveform

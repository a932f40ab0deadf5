#pragma once

// The waveform of the episode page as lines to draw: the level table shown at the picture's
// width, each level smoothed over the last three, and the dotted time grid over it. Coordinates
// are the picture's scale units (pixels).
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace sound::waveform {

// A vertical line from y1 to y2, both ends drawn.
struct Line {
    int x = 0;
    int y1 = 0;
    int y2 = 0;
    bool operator==(const Line&) const = default;
};

struct Picture {
    int width = 0;
    int height = 0;
    int heightTwips = 0;
};

struct Levels {
    // The levels the profile gives: index 0 unused, then `count` levels (1 marks silence).
    QByteArray table;
    int32_t count = 0;
    // The first level shown when the sound is wider than the picture.
    int32_t firstShown = 0;
    // The level correction's coefficient (1 for none).
    float correction = 1.0f;
};

struct Drawing {
    // Levels per unit of width.
    float zoom = 1.0f;
    std::vector<Line> lines;
};

// The lines of `levels` across `picture`, around its middle; nothing when there is no level.
[[nodiscard]] Drawing levelLines(const Levels& levels, const Picture& picture);

// The dotted grid of a sound of `duration` milliseconds: one line per major step of seconds
// from top to bottom, short ticks at the top and the bottom for the minor steps.
[[nodiscard]] std::vector<Line> gridLines(int32_t duration, const Picture& picture);

} // namespace sound::waveform

#pragma once

#include <QColor>
#include <cstdint>

class QPalette;

namespace platform::controls {

// A Windows colour value: red + 256 * green + 65536 * blue, or, with the top bit set, the index
// of a system colour in the low byte.
constexpr int32_t RGB(int32_t red, int32_t green, int32_t blue) {
    return red + 256 * green + 65536 * blue;
}

// The system colours that the program names.
inline constexpr int32_t kWindowBackground = static_cast<int32_t>(0x80000005u);
inline constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);
inline constexpr int32_t kButtonShadow = static_cast<int32_t>(0x80000010u);

constexpr bool isSystemColour(int32_t colour) {
    return colour < 0;
}

// True for a system colour whose index the look knows (0 to 24), which toQColor reads from the
// palette; false for a plain colour and for unknown indexes.
bool isKnownSystemColour(int32_t colour);

// The Qt colour of a Windows colour value; a system colour is read from the palette (the
// application's when none is given). An unknown system colour index gives black.
QColor toQColor(int32_t colour);
QColor toQColor(int32_t colour, const QPalette& palette);

} // namespace platform::controls

#pragma once

#include <QColor>
#include <cstdint>

namespace colourpicker {

// A colour value (red in the low byte) as a Qt pixel, and back.
constexpr QRgb pixelOf(int32_t colour) {
    const auto v = static_cast<uint32_t>(colour);
    return qRgb(static_cast<int>(v & 0xFFu), static_cast<int>((v >> 8) & 0xFFu),
                static_cast<int>((v >> 16) & 0xFFu));
}

constexpr int32_t colourValueOf(QRgb pixel) {
    return qRed(pixel) + 256 * qGreen(pixel) + 65536 * qBlue(pixel);
}

// Bytes of one row of 24-bit pixels, made up to a multiple of 4.
constexpr int32_t paddedRowLength(int32_t width) {
    return (width * 3 + 3) / 4 * 4;
}

} // namespace colourpicker

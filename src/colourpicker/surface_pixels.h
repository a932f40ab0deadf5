#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <algorithm>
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

// Bytes of one row of 24-bit pixels, made up to a multiple of 4. In 64 bits: any 32-bit width
// fits.
constexpr int64_t paddedRowLength(int64_t width) {
    return (width * 3 + 3) / 4 * 4;
}

// The part of the area from (left, top) to (right, bottom), right and bottom exclusive, that an
// image of the size holds; empty when it holds none. The edges are 64-bit so that sums and
// differences of 32-bit coordinates never wrap, and what reaches Qt lies on the image.
inline QRect visiblePart(int64_t left, int64_t top, int64_t right, int64_t bottom, QSize image) {
    const int64_t l = std::max<int64_t>(left, 0);
    const int64_t t = std::max<int64_t>(top, 0);
    const int64_t r = std::min<int64_t>(right, image.width());
    const int64_t b = std::min<int64_t>(bottom, image.height());
    if (r <= l || b <= t) {
        return {};
    }
    return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l),
            static_cast<int>(b - t)};
}

// Where nWidth x nHeight pixels copied from (xSrc, ySrc) of a source image to (xDest, yDest)
// land: the destination pixels whose source pixel the source holds, in destination coordinates.
// Destination pixel (x, y) takes source pixel (x - xDest + xSrc, y - yDest + ySrc).
inline QRect copiedArea(int64_t xSrc, int64_t ySrc, int64_t xDest, int64_t yDest, int64_t nWidth,
                        int64_t nHeight, QSize source, QSize dest) {
    if (nWidth <= 0 || nHeight <= 0) {
        return {};
    }
    const int64_t dx = xDest - xSrc;
    const int64_t dy = yDest - ySrc;
    return visiblePart(std::max(xDest, dx), std::max(yDest, dy),
                       std::min(xDest + nWidth, dx + source.width()),
                       std::min(yDest + nHeight, dy + source.height()), dest);
}

} // namespace colourpicker

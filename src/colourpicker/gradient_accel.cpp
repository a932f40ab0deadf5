#include "colourpicker/gradient_accel.h"

#include <QImage>
#include <array>
#include <functional>

#include "colourpicker/long_arithmetic.h"
#include "colourpicker/picker_state.h"
#include "common/errors.h"

using namespace Qt::StringLiterals;

namespace colourpicker {

namespace {

// The 16-bit red, green and blue components of one end of a strip.
using Vertex = std::array<int32_t, 3>;

// A component as the gradient takes it: the unsigned pattern of PvDWord.
int32_t component(int32_t value) {
    return static_cast<uint16_t>(PvDWord(value));
}

Vertex vertexOf(const THsb& hsb) {
    const TRgb c = translatedRgb(PvHSBToRGB(hsb));
    return {component(c.R * 256), component(c.G * 256), component(c.B * 256)};
}

// Pixel i of n takes c0 + (c1 - c0) * i / (n - 1) of each component, in integers: the strip's
// ends have the vertices' exact colours. A level is the component's high byte.
QRgb blend(const Vertex& v0, const Vertex& v1, int32_t i, int32_t n) {
    std::array<int, 3> levels{};
    for (size_t c = 0; c < 3; ++c) {
        // The fill's own arithmetic, in 64 bits: exact for a strip of any length.
        const int64_t value =
            n > 1 ? v0[c] + int64_t{v1[c] - v0[c]} * i / (int64_t{n} - 1) : int64_t{v0[c]};
        levels[c] = static_cast<int>(value >> 8);
    }
    return qRgb(levels[0], levels[1], levels[2]);
}

// A field of strips on a private surface: columns (running down) or rows (running across).
// `ends` gives the two vertices of strip `index`.
Picture stripField(const PickerState& state, const QString& name, bool columns,
                   const std::function<std::array<Vertex, 2>(int32_t index)>& ends) {
    common::ErrorScope scope(u"FrmColorPicker:"_s + name, -1);
    const int32_t width = state.PvLRectWidth;
    const int32_t height = state.PvLRectHeight;
    Cls_ColorPicker surface;
    surface.Init(width, height);
    QImage* image = surface.hdc();
    scope.step([&] {
        if (image->isNull()) {
            return;
        }
        const int32_t strips = columns ? width : height;
        const int32_t length = columns ? height : width;
        uchar* bits = image->bits();
        const qsizetype line = image->bytesPerLine();
        for (int32_t s = 0; s < strips; ++s) {
            const auto [v0, v1] = ends(s);
            for (int32_t i = 0; i < length; ++i) {
                const qsizetype x = columns ? s : i;
                const qsizetype y = columns ? i : s;
                reinterpret_cast<QRgb*>(bits + y * line)[x] = blend(v0, v1, i, length);
            }
        }
    });
    return surface.Image();
}

} // namespace

int16_t PvDWord(int32_t value) {
    common::ErrorScope scope(u"FrmColorPicker:PvDWord"_s, -1);
    return scope.step(
        [value] {
            const int32_t pattern = value >= 32768 ? value - 65536 : value;
            if (pattern < -32768 || pattern > 32767) {
                common::raise(common::err::Overflow);
            }
            return static_cast<int16_t>(pattern);
        },
        int16_t{0});
}

Picture PvCreateRectBrightnessAccel(const PickerState& state, double brightness) {
    const int32_t width = state.PvLRectWidth;
    return stripField(state, u"PvCreateRectBrightnessAccel"_s, true, [&](int32_t x) {
        const double h = ratio(x * 359.0, width - 1);
        return std::array<Vertex, 2>{vertexOf({h, 100, brightness}), vertexOf({h, 0, brightness})};
    });
}

Picture PvCreateRectSaturationAccel(const PickerState& state, double saturation) {
    const int32_t width = state.PvLRectWidth;
    return stripField(state, u"PvCreateRectSaturationAccel"_s, true, [&](int32_t x) {
        const double h = ratio(x * 359.0, width - 1);
        return std::array<Vertex, 2>{vertexOf({h, saturation, 100}), vertexOf({h, saturation, 0})};
    });
}

Picture PvCreateRectHueAccel(const PickerState& state, const THsb& hsb) {
    const int32_t height = state.PvLRectHeight;
    return stripField(state, u"PvCreateRectHueAccel"_s, false, [&](int32_t y) {
        const double b = 100 - ratio(y * 100.0, height - 1);
        return std::array<Vertex, 2>{vertexOf({hsb.H, 0, b}), vertexOf({hsb.H, 100, b})};
    });
}

Picture PvCreateRectRGBAccel(const PickerState& state, int32_t level, int32_t channel) {
    const int32_t height = state.PvLRectHeight;
    common::ErrorScope scope(u"FrmColorPicker:PvCreateRectRGBAccel"_s, -1);
    // A level whose product overflows is logged and leaves the fixed channel at 0.
    const int32_t fixed = scope.step([level] { return component(times(level, 255)); }, 0);
    return stripField(state, u"PvCreateRectRGBAccel"_s, false, [&](int32_t y) {
        if (height - 1 == 0) {
            common::raise(common::err::DivisionByZero);
        }
        const int32_t alongY = component(times(height - 1 - y, 65025) / (height - 1));
        Vertex v0{};
        Vertex v1{};
        switch (channel) {
        case 0:
            v0 = {fixed, 0, alongY};
            v1 = {fixed, 0xFF00, alongY};
            break;
        case 1:
            v0 = {0, fixed, alongY};
            v1 = {0xFF00, fixed, alongY};
            break;
        case 2:
            v0 = {0, alongY, fixed};
            v1 = {0xFF00, alongY, fixed};
            break;
        default:
            break;
        }
        return std::array<Vertex, 2>{v0, v1};
    });
}

} // namespace colourpicker

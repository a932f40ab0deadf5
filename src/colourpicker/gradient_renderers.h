#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "colourpicker/cls_color_picker.h"
#include "colourpicker/colour_models.h"

namespace colourpicker {

struct PickerState;

// The pictures of the colour picker's field and bar, computed in integers into a 24-bit
// bottom-up pixel buffer. Each reads the state's sizes and web-safe choice at the call.
Picture PvCreateBarHue(const PickerState& state);
Picture PvCreateBarSaturation(const PickerState& state, double hue, double brightness);
Picture PvCreateBarBrightness(const PickerState& state, double hue, double saturation);
// channel: 0 red, 1 green, 2 blue.
Picture PvCreateBarRGB(const PickerState& state, int32_t channel);
Picture PvCreateRectHue(const PickerState& state, const THsb& hsb);
Picture PvCreateRectSaturation(const PickerState& state, double saturation);
Picture PvCreateRectBrightness(const PickerState& state, double brightness);
Picture PvCreateRectRGB(const PickerState& state, int32_t level, int32_t channel);

Picture PvExtractBar(const PickerState& state, const QByteArray& bits);
Picture PvExtractRect(const PickerState& state, const QByteArray& bits);
// n brought up to a multiple of 4.
int32_t PvPadScanline(int32_t n);
// Whether a picture has the size, within a pixel; no picture never has.
bool PvCheckDimensions(const Picture& picture, int32_t width, int32_t height);
double PvHM2Pix(double value);
// Upper-case hexadecimal on exactly `digits` characters: zeros added, or leftmost ones cut.
QString PvHex(int32_t value, int32_t digits);

// How many times each renderer ran, for the dialog's cache tests.
enum class Renderer {
    BarHue,
    BarSaturation,
    BarBrightness,
    BarRGB,
    RectHue,
    RectSaturation,
    RectBrightness,
    RectRGB,
};
int rendererCalls(Renderer renderer);
void resetRendererCalls();

// Counts from zero while it lives, and leaves the counters at zero.
class RendererCallCount {
public:
    RendererCallCount() { resetRendererCalls(); }
    ~RendererCallCount() { resetRendererCalls(); }
    RendererCallCount(const RendererCallCount&) = delete;
    RendererCallCount& operator=(const RendererCallCount&) = delete;
    int operator[](Renderer renderer) const { return rendererCalls(renderer); }
};

} // namespace colourpicker

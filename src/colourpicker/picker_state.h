#pragma once

#include <array>
#include <cstdint>

#include "colourpicker/cls_color_picker.h"
#include "colourpicker/colour_models.h"

namespace colourpicker {

// The colour picker's state: everything starts False, 0 or none, and the sizes stay 0 until the
// dialog's first resize. The dialog owns it; the renderers only read it.
struct PickerState {
    bool PvBResult = false;
    bool PvBWebSafe = false;
    bool PvBBarDown = false;
    bool PvBRectDown = false;
    bool PvBUpdating = false;
    int32_t PvLSectorWidth = 0;
    int32_t PvLRectWidth = 0;
    int32_t PvLRectHeight = 0;
    int32_t PvLBarHeight = 0;
    std::array<uint8_t, 256> PvAWebSafe{};
    int32_t PvLColor = 0;
    int32_t PvLOldColor = 0;
    THsb PvTHsb;
    THsb PvTLastHsb;
    Picture PvPicArrow;
};

// The bar's width in pixels, fixed.
inline constexpr int32_t kBarWidth = 16;

// The pictures' sizes for the dialog's field and bar images of 302 x 302 and 16 x 302: the field
// is the largest multiple of six within 302 wide (six hue sectors of 50), 302 high.
void setPictureSizes(PickerState& state);

// Fills the web-safe table: each level goes to the nearest of 0, 51, 102, 153, 204 and 255.
void fillWebSafeTable(PickerState& state);

THsb PvInitHsb(double H, double S, double B);
// Exact comparison of the three doubles.
bool PvIsEqualHsb(const THsb& first, const THsb& second);
// value held within min and max.
double PvLimit(double value, double min, double max);

} // namespace colourpicker

/*
 * Fills the sizes and the snapping table that a PickerState holds, and gives small helpers for
 * colour values and ranges.
 */
#include "colourpicker/picker_state.h"

namespace colourpicker {

void fillWebSafeTable(PickerState& state) {
    for (int32_t i = 0; i < 256; ++i) {
        // Adding 25 before the whole-number division rounds to the nearest step: 25 gives 50 / 51
        // = 0, while 26 gives 51 / 51 * 51 = 51.
        state.PvAWebSafe[static_cast<size_t>(i)] = static_cast<uint8_t>((i + 25) / 51 * 51);
    }
}

void setPictureSizes(PickerState& state) {
    constexpr int32_t kImageExtent = 302;
    state.PvLSectorWidth = kImageExtent / 6;
    state.PvLRectWidth = state.PvLSectorWidth * 6;
    state.PvLRectHeight = kImageExtent;
    state.PvLBarHeight = kImageExtent;
}

THsb PvInitHsb(double H, double S, double B) {
    return THsb{.H = H, .S = S, .B = B};
}

bool PvIsEqualHsb(const THsb& first, const THsb& second) {
    return first.H == second.H && first.S == second.S && first.B == second.B;
}

double PvLimit(double value, double min, double max) {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}

} // namespace colourpicker

#pragma once

#include <cstdint>

#include "colourpicker/cls_color_picker.h"
#include "colourpicker/colour_models.h"

namespace colourpicker {

struct PickerState;

// The colour picker's fields drawn as one-pixel strips, each a linear gradient between two
// colours of 16-bit components. They snap nothing to web-safe levels.
Picture PvCreateRectBrightnessAccel(const PickerState& state, double brightness);
Picture PvCreateRectSaturationAccel(const PickerState& state, double saturation);
// Only the hue of hsb counts.
Picture PvCreateRectHueAccel(const PickerState& state, const THsb& hsb);
Picture PvCreateRectRGBAccel(const PickerState& state, int32_t level, int32_t channel);

// A 16-bit colour component as the signed pattern with the same bits: 65280 gives -256.
int16_t PvDWord(int32_t value);

} // namespace colourpicker

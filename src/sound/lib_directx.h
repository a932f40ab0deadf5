#pragma once

#include <cstdint>

// The audio outputs of the audio player component.
namespace Lib_DirectX {

// Starts audio output `index` on the device stored in the settings, with its stored level; the
// second value is not read. Called by the options window's load.
void InitDirectXOut(int16_t index, int16_t inutilise);

} // namespace Lib_DirectX

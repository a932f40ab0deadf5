#pragma once

namespace platform::controls {

// The system's controls take their positions and sizes in twips: fifteen to a pixel.
inline constexpr int kTwipsPerPixel = 15;

} // namespace platform::controls

#pragma once

#include <array>
#include <cstdint>

namespace Lib_Public {

// The two levels of one audio output, from -100 to 0; the level applied is their mean.
struct OutputLevel {
    float Niveau1 = 0.0f;
    float Niveau2 = 0.0f;
};

inline constexpr int kOutputLevelCount = 8;
// One record per audio output 0 to 7; Niveau1 is read from and saved to the general settings.
extern std::array<OutputLevel, kOutputLevelCount> PbTNiveauSortie;
// Record `index` of PbTNiveauSortie; an index outside 0 to 7 raises 9.
[[nodiscard]] OutputLevel& outputLevel(int16_t index);
// Every level back to 0, as before the settings are read.
void resetOutputLevels();

} // namespace Lib_Public

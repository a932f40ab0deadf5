#pragma once

#include <QString>
#include <cstdint>

class Frm_Main;

namespace sound {

// The pen of the episode waveform, as every caller gives it (&HFFC0BFBF).
inline constexpr int32_t kSpectrumColour = static_cast<int32_t>(0xFFC0BFBFU);

// The duration in ms of the sound loaded on a player, read through the member that the
// component's version chooses.
[[nodiscard]] int32_t loadedSoundDuration(int16_t sortie, int16_t player);
// The episode's temporary spectrum sound: the podcast sound folder, the show code, "_", the
// episode code and ".mp2".
[[nodiscard]] QString spectrumSoundPath(const Frm_Main& window);
// Reads the level profile of `son` for a duration of `duration` ms into the window's profile and
// draws its waveform and time grid on the episode page.
void drawEpisodeWaveform(Frm_Main& window, const QString& son, int32_t duration);

} // namespace sound

#pragma once

#include <cstdint>

// The record files that the program's windows, feeds and publication name by number, and what
// their keys are made of.
namespace Lib_Data_BTRieve {

inline constexpr int16_t kTitlesFile = 22;
inline constexpr int16_t kShowsFile = 43;
inline constexpr int16_t kEpisodesFile = 44;
inline constexpr int16_t kImagesFile = 45;

// A show's, an episode's or an image's code: eight characters, padded with blanks.
inline constexpr int kCodeLength = 8;
// Key 1 of the episodes: show code, order and track code.
inline constexpr int kShowEpisodeKeyLength = 21;

// The program reads and writes the records as station 1; the publication and the feeds, in base 0.
inline constexpr int16_t kProgramZone = 0;
inline constexpr int32_t kProgramStation = 1;

} // namespace Lib_Data_BTRieve

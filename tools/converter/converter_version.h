#pragma once

#include <cstdint>

// The converter stand-in's file version, major.minor.build.revision, which it carries as the
// fixed part of a version resource so that the program can show it.
namespace converter {
inline constexpr uint16_t kVersionMajor = 2;
inline constexpr uint16_t kVersionMinor = 4;
inline constexpr uint16_t kVersionBuild = 0;
inline constexpr uint16_t kVersionRevision = 17;
} // namespace converter

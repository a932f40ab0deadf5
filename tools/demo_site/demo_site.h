#pragma once

#include <QString>

namespace demosite {

// The builder's version: a site made by an older builder is rebuilt (scripts/run.sh compares
// the version file that the command line tool writes into the site).
inline constexpr int kVersion = 9;
inline constexpr char kVersionFile[] = "demo-site-version";

// Builds a complete one-base site of the suite under the current drive map: the suite's
// configuration files, the database files the start opens (with a few French records), the
// titles' ".s48" sounds in the suite's sound folders (the first with its ".gpx" level
// profile), and the podcast shows, episodes and show image with their tagged local sounds (one
// converted by the converter stand-in). Needs ffmpeg.
// Returns an error text, empty on success.
[[nodiscard]] QString build();

// Copies the program's skin files into the styles folder under the program folder. Returns an
// error text, empty on success.
[[nodiscard]] QString installSkins();

// Names the folder of the command-line converter (a native path) in the registry's App Paths
// key, where the program looks for it. Returns an error text, empty on success.
[[nodiscard]] QString registerConverter(const QString& nativeFolder);

} // namespace demosite

#pragma once

#include <QString>

namespace demosite {

// Builds a complete one-base site of the suite under the current drive map: the suite's
// configuration files, the database files the start opens (with a few French records), and the
// suite's sound folders with short sounds made by ffmpeg. Returns an error text, empty on
// success.
[[nodiscard]] QString build();

// Copies the program's skin files into the styles folder under the program folder. Returns an
// error text, empty on success.
[[nodiscard]] QString installSkins();

} // namespace demosite

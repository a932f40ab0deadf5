#pragma once

#include <QString>

namespace platform::win {

// Opens a text file for reading in the system's text viewer (TARVIK_TEXT_VIEWER, else
// xdg-open), the file given as one argument, never through a shell (an empty path: no argument);
// false when the viewer could not start.
[[nodiscard]] bool openInTextViewer(const QString& windowsPath);

} // namespace platform::win

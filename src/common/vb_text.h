#pragma once

#include <QString>

namespace common {

// The system's Trim: blanks only, never tabs or line breaks.
[[nodiscard]] QString trimBlanks(const QString& text);

} // namespace common

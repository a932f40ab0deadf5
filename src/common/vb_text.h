#pragma once

#include <QString>

namespace common {

// The system's Trim: blanks only, never tabs or line breaks.
[[nodiscard]] QString trimBlanks(const QString& text);
// True for a text that the system's Trim leaves empty.
[[nodiscard]] bool blank(const QString& text);
// A Boolean as the system writes it into a text: "True" or "False".
[[nodiscard]] QString trueFalse(bool value);

} // namespace common

#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace Lib_Public {

// The value as a text of exactly `width` characters, filled on the left with the first character
// of `fill` (a blank when empty); a number with more digits keeps its last `width` digits.
[[nodiscard]] QString N2S(double value, int16_t width, int16_t decimals, const QString& fill);
// The date formatted through a picture such as "dd/MM/yyyy" or "HH:MM:SS".
[[nodiscard]] QString Date2StringEx(const QDateTime& date, const QString& picture);
// Control characters and characters above ANSI code 250 become blanks, nine accented letters
// excepted; the caller's text is cleaned in place too.
QString ClearChaine(QString& texte);

} // namespace Lib_Public

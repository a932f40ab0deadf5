#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace common {

// Nearest whole number, an exact half going to the even neighbour (2.5 gives 2, 3.5 gives 4).
double roundHalfEven(double value);

// Rounded half to even into the system's Integer and Long; a result outside the type, or a value
// that is not a number, raises Overflow (6).
int16_t toInt16(double value);
int32_t toInt32(double value);
// The same into a byte: Overflow (6) outside 0 to 255.
uint8_t toByte(double value);

// The number at the start of a text: leading blanks, tabs and line ends skipped, an optional
// sign, digits with "." as decimal separator whatever the regional settings, an optional exponent;
// reading stops at the first character that cannot continue the number. 0 when the text does not
// begin with a number. A number too large for a double raises Overflow (6).
// With TypedEntry, blanks, tabs and line ends are skipped wherever they stand, and "&H" and "&O"
// read hexadecimal and octal digits ("&HFF" is 255).
enum class NumberReading { LeadingBlanks, TypedEntry };
double leadingNumber(QStringView text, NumberReading reading = NumberReading::LeadingBlanks);

// A whole text taken as a number, as the system's conversions take it: blanks around it ignored,
// "." as decimal separator; a text that is not a number raises Type mismatch (13).
double numberOf(const QString& text);

// The value with at least two digits, zero-filled on the left ("07", "12", "123").
QString twoDigits(int64_t value);

} // namespace common

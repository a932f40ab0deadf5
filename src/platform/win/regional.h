#pragma once

#include <QString>

namespace platform::win::regional {

// The regional settings of a French Windows, which the system's date pictures and number texts
// follow. Database dates ("YYYYMMDD") never do.
inline constexpr char16_t kDateSeparator = u'/';
inline constexpr char16_t kTimeSeparator = u':';
inline constexpr char16_t kDecimalSeparator = u',';
// French Windows groups thousands with a no-break space.
inline constexpr char16_t kThousandsSeparator = u'\u00A0';

// Month 1 to 12: "janvier"... / "janv."...; day of week 1 (Monday) to 7: "lundi"... / "lun.".
QString monthName(int month);
QString monthAbbreviation(int month);
QString dayName(int dayOfWeek);
QString dayAbbreviation(int dayOfWeek);

} // namespace platform::win::regional

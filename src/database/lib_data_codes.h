#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Data_BTRieve {

// The five characters of a new record code of `fileNo` (key 0 is the prefix and the code), the
// successor of the highest code in use and free in the file; empty when none was found. For the
// podcast files the range is always "00001" to "ZZZZZ".
[[nodiscard]] QString DetermineNouveauCode(int16_t noZone, int16_t noStation, const QString& prefix,
                                           const QString& minimum, const QString& maximum,
                                           int16_t fileNo);
// The alphanumeric successor: 00009 gives 0000A, 0000Z gives 00010, blanks count as "0".
[[nodiscard]] QString DetermineNouveauCodePlusA(const QString& code);
// The numeric successor of the code of the record in the buffer of file 43, 44 or 45.
[[nodiscard]] QString DetermineNouveauCodePlusUn(const QString& prefix, const QString& minimum,
                                                 const QString& maximum, int16_t fileNo);

} // namespace Lib_Data_BTRieve

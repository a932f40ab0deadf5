#pragma once

#include <QString>
#include <cstdint>

#include "common/date_vb.h"

namespace Lib_Public {

// The value as a text of exactly `width` characters: rounded to `decimals` decimals, filled
// on the left with the first character of `filler` (a blank when empty), leading digits cut
// when too long, a "-" put in the last fill place for a negative value.
QString N2S(double value, int16_t width, int16_t decimals, const QString& filler);

// The day of a date as "YYYYMMDD", whatever the regional settings; today on failure.
QString D2S(const common::DateVb& date);

// The date at midnight of a "YYYYMMDD" text, with calendar carry (20260230 is 2 March 2026);
// the zero date-time on failure.
common::DateVb S2D(const QString& text);

// The date written through a picture ("HH:MM:SS" when the picture is blank); empty on failure.
QString Date2StringEx(const common::DateVb& date, const QString& picture);

// The text filled on the right with the first character of `filler`, or cut, to exactly
// `width` characters; empty on failure (a negative width). An empty fill becomes a blank, also
// in the caller's variable.
QString Calibre(const QString& text, QString& filler, int32_t width);
QString Calibre(const QString& text, const QString& filler, int32_t width);

// A duration as minutes, ":" and two-digit seconds ("  7:07" for 427 s, width 3, blank fill).
// `caller` names the calling procedure for the debug trace.
QString Tps2MinSec(int32_t seconds, int16_t minuteWidth, const QString& filler,
                   const QString& caller = {});

// Every control character and every character above ANSI code 250 becomes a blank, except the
// accented letters the log must keep. The caller's text is cleaned in place too.
QString ClearChaine(QString& text);
QString ClearChaine(const QString& text);

// Raises the value to the minimum when it is below it.
void CheckValiditeValeurMin(int32_t& value, const int32_t& minimum);

} // namespace Lib_Public

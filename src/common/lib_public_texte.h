#pragma once

#include <QString>
#include <cstdint>

#include "common/date_vb.h"

namespace Lib_Public {

// The value as a text of exactly `largeur` characters: rounded to `decimales` decimals, filled
// on the left with the first character of `remplissage` (a blank when empty), leading digits cut
// when too long, a "-" put in the last fill place for a negative value.
QString N2S(double valeur, int16_t largeur, int16_t decimales, const QString& remplissage);

// The day of a date as "YYYYMMDD", whatever the regional settings; today on failure.
QString D2S(const common::DateVb& date);

// The date at midnight of a "YYYYMMDD" text, with calendar carry (20260230 is 2 March 2026);
// the zero date-time on failure.
common::DateVb S2D(const QString& texte);

// The date written through a picture ("HH:MM:SS" when the picture is blank); empty on failure.
QString Date2StringEx(const common::DateVb& date, const QString& picture);

// The text filled on the right with the first character of `remplissage`, or cut, to exactly
// `largeur` characters; empty on failure (a negative width). An empty fill becomes a blank, also
// in the caller's variable.
QString Calibre(const QString& texte, QString& remplissage, int32_t largeur);
QString Calibre(const QString& texte, const QString& remplissage, int32_t largeur);

// A duration as minutes, ":" and two-digit seconds ("  7:07" for 427 s, width 3, blank fill).
// `appelant` names the calling procedure for the debug trace.
QString Tps2MinSec(int32_t secondes, int16_t largeurMinutes, const QString& remplissage,
                   const QString& appelant = {});

// Every control character and every character above ANSI code 250 becomes a blank, except the
// accented letters the log must keep. The caller's text is cleaned in place too.
QString ClearChaine(QString& texte);
QString ClearChaine(const QString& texte);

// Raises the value to the minimum when it is below it.
void CheckValiditeValeurMin(int32_t& valeur, const int32_t& minimum);

} // namespace Lib_Public

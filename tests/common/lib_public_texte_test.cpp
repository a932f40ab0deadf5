/*
 * Table-driven tests of the functions that write numbers, dates and durations as text, read dates
 * back, and pad, clean or clamp values. The tables also fix the edge cases, such as negative
 * numbers, empty fills and dates that carry over. The failures tested here do not throw: the call
 * returns a fallback value and leaves an error number in shared globals. Where that number is
 * checked, an ErrorRecord must therefore be made before the call and read after it.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/lib_public_erreurs.h"
#include "common/lib_public_texte.h"
#include "date_at.h"
#include "platform/win/clock.h"
#include "qt_print.h"

using common::DateVb;
using namespace Qt::StringLiterals;

namespace {

using datetest::at;

// Clears the error record so a test sees what its own call reported.
struct ErrorRecord {
    ErrorRecord() {
        Lib_Public::PbLErreurNumero = 0;
        Lib_Public::PbSErreurDescription.clear();
    }
    int32_t number() const { return Lib_Public::PbLErreurNumero; }
};

} // namespace

TEST(LibPublicN2S, WritesFixedWidthNumbers) {
    struct Case {
        const char* name;
        double value;
        int16_t width;
        int16_t decimals;
        QString fill;
        QString out;
    };
    // The 0.005 is added before scaling: 3.14159 with 2 decimals becomes 3.14659, then 314.659, is
    // rounded to 315 and written 3.15. The width includes the point and decimals, and a positive
    // number that is too long loses its leading digits. A minus sign replaces a fill character,
    // the first one for 0 or * but the one next to the digits for blanks. With no fill to replace,
    // as for -123 in width 3, the text grows to 4 characters.
    const Case cases[] = {
        {"zero-filled", 7, 3, 0, u"0"_s, u"007"_s},
        {"zero", 0, 2, 0, u"0"_s, u"00"_s},
        {"leading digits cut", 1234, 3, 0, u"0"_s, u"234"_s},
        {"empty fill is a blank", 5, 3, 0, u""_s, u"  5"_s},
        {"only the first fill character", 5, 3, 0, u"*#"_s, u"**5"_s},
        {"the added 0.005 rounds 2.5 up", 2.5, 2, 0, u"0"_s, u"03"_s},
        {"below the half", 2.49, 2, 0, u"0"_s, u"02"_s},
        {"beyond the Long range", 3000000000.0, 10, 0, u"0"_s, u"2147483647"_s},
        {"width 0", 42, 0, 0, u"0"_s, u""_s},
        {"file number", 44, 3, 0, u"0"_s, u"044"_s},
        {"negative zero-filled", -5, 3, 0, u"0"_s, u"-05"_s},
        {"negative wider than the width", -123, 3, 0, u"0"_s, u"-123"_s},
        {"negative blank-filled", -5, 3, 0, u" "_s, u" -5"_s},
        {"negative fills the last blank", -5, 5, 0, u""_s, u"   -5"_s},
        {"negative fraction", -0.5, 5, 1, u" "_s, u" -0.5"_s},
        {"negative, other fill", -5, 3, 0, u"*"_s, u"-*5"_s},
        {"fraction below 1", 0.5, 4, 1, u" "_s, u" 0.5"_s},
        {"fraction, zero fill", 3.14159, 6, 2, u"0"_s, u"003.15"_s},
        {"fraction, blanks after the point", 0.061, 5, 2, u" "_s, u" 0.07"_s},
        {"fraction above 1 keeps its fill", 12.5, 6, 1, u" "_s, u"  12.5"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lib_Public::N2S(c.value, c.width, c.decimals, c.fill), c.out);
    }
}

TEST(LibPublicN2S, ReportsFailuresAndGoesOn) {
    {
        const ErrorRecord record;
        EXPECT_EQ(Lib_Public::N2S(5, -1, 0, u"0"_s), u""_s);
        EXPECT_EQ(record.number(), common::err::InvalidProcedureCall);
    }
    {
        // 10 decimals overflow the scale: the scale stays 0 and the text is built on.
        const ErrorRecord record;
        // A scale of 0 turns 5 into 0, and the zero fill then makes up the 12 characters: one
        // digit, the point and 10 decimals.
        EXPECT_EQ(Lib_Public::N2S(5, 12, 10, u"0"_s), u"0.0000000000"_s);
        EXPECT_EQ(record.number(), common::err::Overflow);
    }
    {
        // Not a number cannot be rounded; it counts as negative.
        const ErrorRecord record;
        EXPECT_EQ(Lib_Public::N2S(std::nan(""), 3, 0, u"0"_s), u"-00"_s);
        EXPECT_EQ(record.number(), common::err::Overflow);
    }
    {
        // No room for the point: the text stays as step 6 built it.
        const ErrorRecord record;
        // 5 with 1 decimal scales to 50, and width 1 keeps just the last digit, 0.
        EXPECT_EQ(Lib_Public::N2S(5, 1, 1, u"0"_s), u"0"_s);
        EXPECT_EQ(record.number(), common::err::InvalidProcedureCall);
    }
}

TEST(LibPublicD2S, WritesTheDayWhateverTheTime) {
    struct Case {
        DateVb date;
        QString out;
    };
    // The last second of a day must not round up into the next one. Years below 1000 are padded to
    // 4 digits, and a default DateVb is day zero, 30 December 1899.
    const Case cases[] = {{at(2026, 3, 5, 14, 30), u"20260305"_s},
                          {at(100, 1, 1), u"01000101"_s},
                          {at(9999, 12, 31, 23, 59, 59), u"99991231"_s},
                          {DateVb(), u"18991230"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        EXPECT_EQ(Lib_Public::D2S(c.date), c.out);
    }
}

TEST(LibPublicS2D, ReadsEightDigitsWithCarry) {
    struct Case {
        const char* name;
        QString in;
        DateVb out;
    };
    // Month and day may be out of range and carry over: 30 February 2026 is two days past the
    // 28th, so 2 March, and day 0 of March is 28 February. For empty text, year 0 counts as 2000,
    // month 0 steps back to December 1999 and day 0 to 30 November. None of this is an error, so
    // the number must stay 0.
    const Case cases[] = {
        {"plain", u"20261213"_s, at(2026, 12, 13)},
        {"month 13", u"20261301"_s, at(2027, 1, 1)},
        {"30 February", u"20260230"_s, at(2026, 3, 2)},
        {"a stamp: the rest is ignored", u"20261213143005"_s, at(2026, 12, 13)},
        {"blank in the month", u"2026 121"_s, at(2026, 1, 21)},
        {"short text: day 0", u"202603"_s, at(2026, 2, 28)},
        {"empty text: year 0", u""_s, at(1999, 11, 30)},
        {"letters: year 0", u"abcdefgh"_s, at(1999, 11, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ErrorRecord record;
        EXPECT_EQ(Lib_Public::S2D(c.in), c.out);
        EXPECT_EQ(record.number(), 0);
    }
}

TEST(LibPublicS2D, GivesTheZeroDateWhenTheDateCannotBeBuilt) {
    struct Case {
        const char* name;
        QString in;
        int32_t number;
    };
    // Month 13 of 9999 would fall in the year 10000, past the last date that can be held. The year
    // part 9e99 is read as a number with an exponent, far above the Integer limit of 32767.
    const Case cases[] = {
        {"beyond the last year", u"99991301"_s, common::err::InvalidProcedureCall},
        {"year too large for an Integer", u"9e9912"_s, common::err::Overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ErrorRecord record;
        EXPECT_EQ(Lib_Public::S2D(c.in), DateVb());
        EXPECT_EQ(record.number(), c.number);
    }
}

TEST(LibPublicDate2StringEx, UsesThePictureOrTheTimeOfDay) {
    const DateVb d = at(2026, 3, 5, 14, 30, 5);
    struct Case {
        QString picture;
        QString out;
    };
    // MM means minutes after the hours and the month elsewhere, so one picture can give both 03
    // and 30. A blank picture gives the time of day, but blanks around a real picture are kept.
    const Case cases[] = {
        {u""_s, u"14:30:05"_s},
        {u"   "_s, u"14:30:05"_s},
        {u"HH:MM:SS"_s, u"14:30:05"_s},
        {u"YYYYMMDDhhmmss"_s, u"20260305143005"_s},
        {u"dd/MM/yyyy"_s, u"05/03/2026"_s},
        {u"dd/MM/yyyy HH:MM:SS"_s, u"05/03/2026 14:30:05"_s},
        {u" HH "_s, u" 14 "_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.toStdString());
        EXPECT_EQ(Lib_Public::Date2StringEx(d, c.picture), c.out);
    }
}

TEST(LibPublicCalibre, FillsOrCutsToTheWidth) {
    struct Case {
        const char* name;
        QString text;
        QString fill;
        int32_t width;
        QString out;
    };
    const Case cases[] = {
        {"blank fill", u"ABC"_s, u" "_s, 8, u"ABC     "_s},
        {"cut", u"ABCDEFGHIJ"_s, u" "_s, 8, u"ABCDEFGH"_s},
        {"first fill character", u"12"_s, u"0x"_s, 5, u"12000"_s},
        {"width 0", u"ABC"_s, u" "_s, 0, u""_s},
        {"negative width", u"ABC"_s, u" "_s, -1, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lib_Public::Calibre(c.text, c.fill, c.width), c.out);
    }

    // An empty fill counts as a blank, and that blank is written back into the caller's variable.
    QString fill;
    EXPECT_EQ(Lib_Public::Calibre(u"ABC"_s, fill, 5), u"ABC  "_s);
    EXPECT_EQ(fill, u" "_s);

    const ErrorRecord record;
    QString blank = u" "_s;
    EXPECT_EQ(Lib_Public::Calibre(u"ABC"_s, blank, -3), u""_s);
    EXPECT_EQ(record.number(), common::err::InvalidProcedureCall);
}

TEST(LibPublicTps2MinSec, WritesMinutesAndSeconds) {
    struct Case {
        const char* name;
        int32_t seconds;
        int16_t width;
        QString fill;
        QString out;
    };
    // The width applies to the minutes alone: 427 seconds are 7 minutes and 7 seconds, so width 3
    // with an empty fill gives two blanks and 7:07. From 100 minutes on, the width follows the
    // number itself, so 9000 seconds give 150:00 although width 4 was asked for. A negative time
    // is written as the plain number, without a colon.
    const Case cases[] = {
        {"under a minute", 59, 2, u"0"_s, u"00:59"_s},
        {"width 5 becomes 2", 3599, 5, u"0"_s, u"59:59"_s},
        {"player display", 427, 3, u""_s, u"  7:07"_s},
        {"width 4 kept below 100 minutes", 3000, 4, u"0"_s, u"0050:00"_s},
        {"100 minutes", 6000, 3, u"0"_s, u"100:00"_s},
        {"width 4 replaced by 3", 9000, 4, u"0"_s, u"150:00"_s},
        {"1000 minutes", 360000, 2, u"0"_s, u"6000:00"_s},
        {"10000 minutes", 600000, 2, u"0"_s, u"10000:00"_s},
        {"100000 minutes", 6000000, 2, u"0"_s, u"100000:00"_s},
        {"zero", 0, 2, u"0"_s, u"00:00"_s},
        {"negative", -5, 2, u"0"_s, u"-5"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lib_Public::Tps2MinSec(c.seconds, c.width, c.fill, u"Frm_Main:Test"_s), c.out);
    }
}

TEST(LibPublicClearChaine, BlanksControlAndHighCharacters) {
    struct Case {
        const char* name;
        QString in;
        QString out;
    };
    // The codes that count are those of Windows-1252: ü, ý, þ and ÿ are 252 to 255 and become
    // blanks, while û, at 251, is kept. The _s literal keeps its inner NUL, so three control
    // characters give three blanks.
    const Case cases[] = {
        {"tab", u"A\tB"_s, u"A B"_s},
        {"line ends and NUL", u"A\r\n\0B"_s, u"A   B"_s},
        {"kept letters", u"éèàçûôâëù"_s, u"éèàçûôâëù"_s},
        {"above 250", u"üýþÿ"_s, u"    "_s},
        {"capital accent stays", u"É"_s, u"É"_s},
        {"Windows-1252 extras stay", u"€œ"_s, u"€œ"_s},
        {"no ANSI code stays", u"中"_s, u"中"_s},
        {"empty", u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the function replaces characters in place, one for one.
        QString text = c.in;
        EXPECT_EQ(Lib_Public::ClearChaine(text), c.out);
        EXPECT_EQ(text, c.out);
        EXPECT_EQ(text.size(), c.in.size());
    }
}

TEST(LibPublicCheckValiditeValeurMin, RaisesToTheMinimum) {
    struct Case {
        int32_t value;
        int32_t minimum;
        int32_t out;
    };
    // The value is changed in place, and one equal to the minimum stays as it is.
    const Case cases[] = {{-120, 0, 0}, {5, 0, 5}, {0, 0, 0}, {3, 10, 10}, {INT32_MIN, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        int32_t value = c.value;
        Lib_Public::CheckValiditeValeurMin(value, c.minimum);
        EXPECT_EQ(value, c.out);
    }
}

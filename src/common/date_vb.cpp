/*
 * Keeps a date-time as one signed count of seconds from 30 December 1899 and converts it to and
 * from calendar parts, Qt dates and text. Values built from outside input are held between the
 * first second of year 100 and the last of year 9999. fromSeconds and fromParts answer a bad value
 * with nullopt, while serial, fromQDateTime and addSeconds raise an error. Day and time of day are
 * split by floor division, so dates before the zero day work like later ones.
 */
#include "common/date_vb.h"

#include <array>

#include "common/errors.h"
#include "common/numbers.h"
#include "platform/win/clock.h"
#include "platform/win/regional.h"

namespace common {
namespace {

// Days from 1 January 1970 in the proleptic Gregorian calendar; constant so that the bounds
// below are ready before any other static initialiser may use the type.
constexpr int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years run from March here, so the leap day comes last and January and February belong to the
    // year before.
    y -= m <= 2 ? 1 : 0;
    // Eras are blocks of 400 years; the - 399 makes the division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Month lengths from March follow (153 * m + 2) / 5: April, month 1, gives 155 / 5 = 31 days
    // before it.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years; 719468 moves the origin from 1 March of year 0 to
    // 1 January 1970.
    return era * 146097 + doe - 719468;
}

constexpr int64_t kUnixEpochJulianDay = 2440588;
constexpr int64_t kZeroDay = daysFromCivil(1899, 12, 30);
constexpr int64_t kZeroJulianDay = kUnixEpochJulianDay + kZeroDay;
constexpr int64_t kFirstSecond = (daysFromCivil(100, 1, 1) - kZeroDay) * 86400;
constexpr int64_t kLastSecond = (daysFromCivil(9999, 12, 31) - kZeroDay) * 86400 + 86399;
static_assert(kZeroJulianDay == 2415019);
static_assert(kFirstSecond == -657434LL * 86400);
static_assert(kLastSecond == 2958465LL * 86400 + 86399);

int64_t floorDiv(int64_t a, int64_t b) {
    // C++ division drops the fraction towards zero, so one is taken off when the signs differ: -1
    // / 86400 gives 0 and becomes -1.
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool inRange(int64_t seconds) {
    return seconds >= kFirstSecond && seconds <= kLastSecond;
}

constexpr std::array<QStringView, 12> kEnglishMonths = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

} // namespace

DateVb DateVb::now() {
    return fromQDateTime(platform::win::clock::now());
}

DateVb DateVb::earliest() {
    return DateVb(kFirstSecond);
}

DateVb DateVb::latest() {
    return DateVb(kLastSecond);
}

std::optional<DateVb> DateVb::fromSeconds(int64_t secondsSinceZero) {
    if (!inRange(secondsSinceZero)) {
        return std::nullopt;
    }
    return DateVb(secondsSinceZero);
}

std::optional<DateVb> DateVb::fromParts(int year, int month, int day, int hour, int minute,
                                        int second) {
    // QDate refuses days such as 30 February but accepts years outside 100 to 9999; fromSeconds
    // turns those away.
    const QDate date(year, month, day);
    if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59) {
        return std::nullopt;
    }
    return fromSeconds((date.toJulianDay() - kZeroJulianDay) * kSecondsPerDay + hour * 3600 +
                       minute * 60 + second);
}

DateVb DateVb::serial(int32_t year, int32_t month, int32_t day) {
    int64_t y = year;
    // Short years are widened before the month is carried: year 0 with month 0 becomes December
    // 1999.
    if (y >= 0 && y <= 29) {
        y += 2000;
    } else if (y >= 30 && y <= 99) {
        y += 1900;
    }
    // Months are counted from zero so that any month number carries into the year: month 0 of 2024
    // gives 24287, which splits into year 2023 and month 12.
    const int64_t months = y * 12 + (static_cast<int64_t>(month) - 1);
    const int64_t normYear = floorDiv(months, 12);
    const int64_t normMonth = months - normYear * 12 + 1;
    // Checked before the casts below, which a year carried by a huge month might not fit.
    if (normYear < 100 || normYear > 9999) {
        raise(err::InvalidProcedureCall);
    }
    const int64_t firstDay =
        QDate(static_cast<int>(normYear), static_cast<int>(normMonth), 1).toJulianDay() -
        kZeroJulianDay;
    // Any day number is accepted and carries over: day 0 is the last day of the month before. The
    // sum can leave the range even when the year is valid, hence the second check.
    const int64_t seconds = (firstDay + static_cast<int64_t>(day) - 1) * kSecondsPerDay;
    if (!inRange(seconds)) {
        raise(err::InvalidProcedureCall);
    }
    return DateVb(seconds);
}

DateVb DateVb::fromQDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid()) {
        raise(err::TypeMismatch);
    }
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // The wall-clock fields are taken as they read: milliseconds and the time zone are dropped.
    const auto value =
        fromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
    if (!value) {
        raise(err::Overflow);
    }
    return *value;
}

int64_t DateVb::dayNumber() const {
    return floorDiv(m_seconds, kSecondsPerDay);
}

int64_t DateVb::secondOfDay() const {
    // Lies in 0 to 86399 even before the zero day: second -1 is day -1, second 86399.
    return m_seconds - dayNumber() * kSecondsPerDay;
}

QDate DateVb::toQDate() const {
    return QDate::fromJulianDay(dayNumber() + kZeroJulianDay);
}

QTime DateVb::toQTime() const {
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(secondOfDay() * 1000));
}

QDateTime DateVb::toQDateTime() const {
    return QDateTime(toQDate(), toQTime(), Qt::LocalTime);
}

DateVb DateVb::dateOnly() const {
    return DateVb(dayNumber() * kSecondsPerDay);
}

DateVb DateVb::addSeconds(int64_t seconds) const {
    int64_t result = 0;
    // The sum is tested for 64-bit overflow first, as a wrapped result could land inside the
    // range.
    if (__builtin_add_overflow(m_seconds, seconds, &result) || !inRange(result)) {
        raise(err::InvalidProcedureCall);
    }
    return DateVb(result);
}

QString formatPicture(const DateVb& date, QStringView picture, MonthNames names,
                      MinutesAfterHour minutes) {
    namespace regional = platform::win::regional;
    QString out;
    out.reserve(picture.size() + 8);
    // True while the last code written was an hour and only separators followed it: "mm" is
    // then the minutes.
    bool afterHour = false;
    qsizetype i = 0;
    while (i < picture.size()) {
        const char16_t letter = picture[i].toLower().unicode();
        // Code letters count in either case; other characters are copied, except that ':' and '/'
        // become the regional separators.
        if (letter != u'd' && letter != u'm' && letter != u'y' && letter != u'h' &&
            letter != u'n' && letter != u's') {
            if (letter == u':') {
                out += regional::kTimeSeparator;
            } else if (letter == u'/') {
                out += regional::kDateSeparator;
            } else {
                out += picture[i];
                // With UntilLetter, a copied letter after the hour makes a following "mm" the
                // month again; otherwise it stays the minutes.
                if (picture[i].isLetter() && minutes == MinutesAfterHour::UntilLetter) {
                    afterHour = false;
                }
            }
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < picture.size() && picture[i + run].toLower().unicode() == letter) {
            ++run;
        }
        const QStringView letters = picture.mid(i, run);
        i += run;
        // A run longer than any code is read as consecutive codes, longest first.
        qsizetype pos = 0;
        while (pos < run) {
            const qsizetype left = run - pos;
            // Two letters is the usual longest code, so "ddd" writes the day on two digits and
            // then again without padding; months and years widen this below.
            qsizetype used = left >= 2 ? 2 : 1;
            bool wasHour = false;
            switch (letter) {
            case u'd':
                out += used == 2 ? twoDigits(date.day()) : QString::number(date.day());
                break;
            case u'm':
                // Three letters are the month's name even straight after an hour.
                if (left >= 3) {
                    used = 3;
                    out +=
                        names == MonthNames::English
                            ? kEnglishMonths[static_cast<std::size_t>(date.month() - 1)].toString()
                            : regional::monthAbbreviation(date.month());
                } else {
                    const int value = afterHour ? date.minute() : date.month();
                    out += used == 2 ? twoDigits(value) : QString::number(value);
                }
                break;
            case u'y':
                if (left >= 4) {
                    used = 4;
                    out += QString::number(date.year()).rightJustified(4, u'0');
                } else if (left >= 2) {
                    // Three letters use up two here and leave one for the next turn: "yyy" in 2024
                    // gives "24y".
                    out += twoDigits(date.year() % 100);
                } else {
                    // A single y is no code and is copied in the case it was typed.
                    out += letters[pos];
                }
                break;
            case u'h':
                wasHour = true;
                out += used == 2 ? twoDigits(date.hour()) : QString::number(date.hour());
                break;
            case u'n':
                out += used == 2 ? twoDigits(date.minute()) : QString::number(date.minute());
                break;
            default: // s
                out += used == 2 ? twoDigits(date.second()) : QString::number(date.second());
                break;
            }
            // Every code but the hour clears the flag, so in "hh:mm mm" the first "mm" is the
            // minutes and the second the month.
            afterHour = wasHour;
            pos += used;
        }
    }
    return out;
}

} // namespace common

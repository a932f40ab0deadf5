#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <compare>
#include <cstdint>
#include <optional>

namespace common {

// The system's date-time value: a calendar day and a time of day to the second, counted from its
// zero, 30 December 1899 at midnight, over the proleptic Gregorian calendar from 1 January 100 to
// 31 December 9999. It carries no time zone: it is a wall-clock reading.
class DateVb {
public:
    static constexpr int64_t kSecondsPerDay = 86400;

    // The zero date-time, 30 December 1899 at midnight.
    constexpr DateVb() = default;

    // The clock service's local date and time now.
    static DateVb now();

    // 1 January 100 at midnight and 31 December 9999 at 23:59:59.
    static DateVb earliest();
    static DateVb latest();

    // Exact values; nullopt when a part is out of its range or the date out of the type's range.
    static std::optional<DateVb> fromSeconds(int64_t secondsSinceZero);
    static std::optional<DateVb> fromParts(int year, int month, int day, int hour = 0,
                                           int minute = 0, int second = 0);

    // The calendar date built with carry: a month beyond 12 or a day beyond the end of its month
    // runs on into the next year or month, 0 or less runs back. Years 0 to 29 are 2000 to 2029
    // and 30 to 99 are 1930 to 1999, as the system's two-digit years read. Raises Invalid
    // procedure call (5) when the date falls outside the type's range.
    static DateVb serial(int32_t year, int32_t month, int32_t day);

    // The wall-clock date and time of a QDateTime, milliseconds dropped. An invalid value raises
    // Type mismatch (13), a year outside 100 to 9999 Overflow (6).
    static DateVb fromQDateTime(const QDateTime& dateTime);
    // The same wall-clock reading as a local time.
    QDateTime toQDateTime() const;
    QDate toQDate() const;
    QTime toQTime() const;

    int64_t secondsSinceZero() const { return m_seconds; }
    int year() const { return toQDate().year(); }
    int month() const { return toQDate().month(); }
    int day() const { return toQDate().day(); }
    int hour() const { return static_cast<int>(secondOfDay() / 3600); }
    int minute() const { return static_cast<int>(secondOfDay() / 60 % 60); }
    int second() const { return static_cast<int>(secondOfDay() % 60); }
    // The same day at midnight.
    DateVb dateOnly() const;

    // Calendar arithmetic; a result outside the type's range raises Invalid procedure call (5).
    DateVb addSeconds(int64_t seconds) const;
    DateVb addMinutes(int64_t minutes) const { return addSeconds(minutes * 60); }
    DateVb addDays(int64_t days) const { return addSeconds(days * kSecondsPerDay); }

    friend auto operator<=>(const DateVb&, const DateVb&) = default;

private:
    explicit constexpr DateVb(int64_t seconds)
        : m_seconds(seconds) {}
    int64_t dayNumber() const;
    int64_t secondOfDay() const;

    int64_t m_seconds = 0;
};

// Which month names the picture code "mmm" writes.
enum class MonthNames { Regional, English };

// What ends the minutes reading of "m" and "mm" after an hour code: any letter that forms no code
// ("hhTmm" writes the month), or only another code ("hhTmm" writes the minutes), as the sound
// file name patterns read it.
enum class MinutesAfterHour { UntilLetter, UntilCode };

// Writes a date through a picture. Codes, of either case: d dd (day), m mm (month, or minutes
// right after an hour code with only separators between), mmm (abbreviated month name), yy yyyy
// (year), h hh (hour 0 to 23), n nn (minutes), s ss (seconds); ":" and "/" are the regional time
// and date separators; every other character is copied.
QString formatPicture(const DateVb& date, QStringView picture,
                      MonthNames names = MonthNames::Regional,
                      MinutesAfterHour minutes = MinutesAfterHour::UntilLetter);

} // namespace common

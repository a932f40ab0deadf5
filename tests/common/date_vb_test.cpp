/*
 * Checks DateVb, a date and time held to the second between the years 100 and 9999, and
 * formatPicture, which writes one through a picture of codes. The tests cover its zero point and
 * limits, the building of dates from parts, the exchange with QDateTime and the reading of
 * pictures. Two ways of failing are kept apart: fromParts and fromSeconds return an empty
 * optional, while serial, the additions and fromQDateTime raise an error, which raisedBy turns
 * into a number to compare.
 */
#include <gtest/gtest.h>

#include "common/date_vb.h"
#include "common/errors.h"
#include "date_at.h"
#include "local_clock.h"
#include "qt_print.h"
#include "raised_by.h"

using common::DateVb;
using namespace Qt::StringLiterals;

using testsupport::raisedBy;

namespace {

using datetest::at;

QString iso(const DateVb& d) {
    return d.toQDateTime().toString(u"yyyy-MM-dd HH:mm:ss");
}

} // namespace

TEST(DateVb, ZeroIsThe30thOfDecember1899AtMidnight) {
    const DateVb zero;
    EXPECT_EQ(zero.secondsSinceZero(), 0);
    EXPECT_EQ(iso(zero), u"1899-12-30 00:00:00"_s);
    EXPECT_EQ(at(1899, 12, 31).secondsSinceZero(), 86400);
    // Before the zero the day still comes first and the time of day counts forward from it.
    const DateVb before = at(1899, 12, 29, 6, 0, 0);
    // 29 December at 06:00 is one day back and six hours forward: -86400 + 21600 = -64800.
    EXPECT_EQ(before.secondsSinceZero(), -86400 + 6 * 3600);
    EXPECT_EQ(before.day(), 29);
    EXPECT_EQ(before.hour(), 6);
    // The day must be rounded down, not towards zero: dropping the fraction of -0.75 day would
    // land on the 30th.
    EXPECT_EQ(iso(before.dateOnly()), u"1899-12-29 00:00:00"_s);
}

TEST(DateVb, KeepsToTheRangeOfTheType) {
    EXPECT_EQ(iso(DateVb::earliest()), u"0100-01-01 00:00:00"_s);
    EXPECT_EQ(iso(DateVb::latest()), u"9999-12-31 23:59:59"_s);
    // Year 99 is refused here, whereas serial reads it as 1999.
    EXPECT_FALSE(DateVb::fromParts(99, 12, 31).has_value());
    EXPECT_FALSE(DateVb::fromParts(10000, 1, 1).has_value());
    EXPECT_FALSE(DateVb::fromParts(2026, 2, 29).has_value());
    EXPECT_FALSE(DateVb::fromParts(2026, 1, 1, 24).has_value());
    EXPECT_FALSE(DateVb::fromSeconds(DateVb::latest().secondsSinceZero() + 1).has_value());
    EXPECT_EQ(raisedBy([] { static_cast<void>(DateVb::latest().addSeconds(1)); }),
              common::err::InvalidProcedureCall);
    EXPECT_EQ(raisedBy([] { static_cast<void>(DateVb::earliest().addMinutes(-1)); }),
              common::err::InvalidProcedureCall);
    // An amount as large as INT64_MAX must end in the same error, not wrap round to a valid date.
    EXPECT_EQ(raisedBy([] { static_cast<void>(DateVb().addSeconds(INT64_MAX)); }),
              common::err::InvalidProcedureCall);
}

TEST(DateVb, SerialCarriesMonthsAndDays) {
    struct Case {
        const char* name;
        int32_t y, m, d;
        QString out;
    };
    // Months are carried first, then days counted from the first of the month reached. Month 0 of
    // 2026 is December 2025, and its day 0 is 30 November. Day 400 of January is 35 days past the
    // 365 of 2026, so 4 February 2027. Year 0 is read as 2000, so 0, 0, 0 goes back to 30 November
    // 1999.
    const Case cases[] = {
        {"plain", 2026, 12, 13, u"2026-12-13"_s},
        {"day past February", 2026, 2, 30, u"2026-03-02"_s},
        {"leap day", 2024, 2, 29, u"2024-02-29"_s},
        {"month 13", 2026, 13, 1, u"2027-01-01"_s},
        {"month 0 day 0", 2026, 0, 0, u"2025-11-30"_s},
        {"day 0 is the last of the month before", 2026, 3, 0, u"2026-02-28"_s},
        {"negative month", 2026, -1, 1, u"2025-11-01"_s},
        {"negative day", 2026, 1, -1, u"2025-12-30"_s},
        {"day 400", 2026, 1, 400, u"2027-02-04"_s},
        {"two-digit year, this century", 26, 3, 5, u"2026-03-05"_s},
        {"two-digit year, last century", 99, 12, 31, u"1999-12-31"_s},
        {"year 0 of an empty text", 0, 0, 0, u"1999-11-30"_s},
        {"first day of the type", 100, 1, 1, u"0100-01-01"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DateVb d = DateVb::serial(c.y, c.m, c.d);
        EXPECT_EQ(d.toQDate().toString(u"yyyy-MM-dd"), c.out);
        // The result carries no time of day.
        EXPECT_EQ(d, d.dateOnly());
    }
    // The range is checked on the date reached after carrying: 32 December 9999 would be 1 January
    // 10000, and day 0 of January 100 would fall in year 99. The out field is not read for these
    // rows.
    const Case outside[] = {
        {"after the last year", 10000, 1, 1, {}},
        {"carried past the last day", 9999, 12, 32, {}},
        {"carried before the first day", 100, 1, 0, {}},
        {"negative year", -5, 1, 1, {}},
    };
    for (const auto& c : outside) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raisedBy([&] { static_cast<void>(DateVb::serial(c.y, c.m, c.d)); }),
                  common::err::InvalidProcedureCall);
    }
}

TEST(DateVb, ConvertsToAndFromQDateTime) {
    const QDateTime qt(QDate(2026, 3, 5), QTime(14, 30, 5, 987), Qt::LocalTime);
    const DateVb d = DateVb::fromQDateTime(qt);
    EXPECT_EQ(iso(d), u"2026-03-05 14:30:05"_s);
    // Milliseconds are dropped, not rounded, so 05.987 stays second 5.
    EXPECT_EQ(d.toQDateTime(), qt.addMSecs(-987));
    EXPECT_EQ(d, at(2026, 3, 5, 14, 30, 5));
    // 14:30:05 plus 570 minutes is 00:00:05 on the next day.
    EXPECT_EQ(d.addMinutes(9 * 60 + 30).toQDate(), QDate(2026, 3, 6));
    EXPECT_EQ(iso(at(2026, 12, 31, 23, 59, 59).addSeconds(1)), u"2027-01-01 00:00:00"_s);
    // An invalid QDateTime and a valid one beyond year 9999 raise different errors, and neither is
    // the one raised by the additions.
    EXPECT_EQ(raisedBy([] { static_cast<void>(DateVb::fromQDateTime(QDateTime())); }),
              common::err::TypeMismatch);
    EXPECT_EQ(raisedBy([] {
                  static_cast<void>(
                      DateVb::fromQDateTime(QDateTime(QDate(10000, 1, 1), QTime(0, 0))));
              }),
              common::err::Overflow);
}

TEST(DateVb, NowIsTheClockReadingToTheSecond) {
    testsupport::LocalClock clock;
    clock.set(QDate(2026, 3, 29), QTime(3, 0, 1, 999));
    EXPECT_EQ(DateVb::now(), at(2026, 3, 29, 3, 0, 1));
}

TEST(DateVb, FormatsThroughPictures) {
    // Month 3, day 5, hour 4, minute 7 and second 9 all differ, so a code read as the wrong part
    // shows in the text.
    const DateVb d = at(2026, 3, 5, 4, 7, 9);
    struct Case {
        QString picture;
        QString out;
    };
    // The code mm, in either case, means minutes when it follows an hour code, else the month: "HH
    // MM" gives 04 07 and "MM/dd HH" starts with 03. A day code in between ends this, so "HH dd
    // MM" closes with 03. The code n is minutes anywhere. What is no code is copied, like the
    // fifth y or the digits.
    const Case cases[] = {
        {u"HH:MM:SS"_s, u"04:07:09"_s},
        {u"hh:mm:ss"_s, u"04:07:09"_s},
        {u"YYYYMMDDhhmmss"_s, u"20260305040709"_s},
        {u"dd/MM/yyyy"_s, u"05/03/2026"_s},
        {u"d/m/yy"_s, u"5/3/26"_s},
        {u"h:n:s"_s, u"4:7:9"_s},
        {u"HH MM"_s, u"04 07"_s},
        {u"MM/dd HH"_s, u"03/05 04"_s},
        {u"HH dd MM"_s, u"04 05 03"_s},
        {u"HH:NN"_s, u"04:07"_s},
        {u"dd mmm yyyy"_s, u"05 mars 2026"_s},
        {u"yyyyy"_s, u"2026y"_s},
        {u"12 34"_s, u"12 34"_s},
        {u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.toStdString());
        EXPECT_EQ(common::formatPicture(d, c.picture), c.out);
    }
    // Regional names are the French ones here, and the case of the code's letters does not change
    // the name.
    EXPECT_EQ(common::formatPicture(at(2026, 12, 13), u"Mmm", common::MonthNames::Regional),
              u"déc."_s);
    EXPECT_EQ(common::formatPicture(at(2026, 12, 13), u"Mmm", common::MonthNames::English),
              u"Dec"_s);
    EXPECT_EQ(common::formatPicture(at(100, 1, 1), u"yyyy yy"), u"0100 00"_s);
}

TEST(DateVb, MinutesAfterAnHourEndAtALetterOrOnlyAtACode) {
    const DateVb d = at(2026, 3, 5, 4, 7, 9);
    struct Case {
        QString picture;
        QString untilLetter;
        QString untilCode;
    };
    // The rows differ only where a letter that is no code, T or x, stands between hour and mm: by
    // default it turns mm back into the month (03), with UntilCode mm stays minutes (07). A dash
    // ends neither reading, and dd ends both.
    const Case cases[] = {
        {u"hhTmm"_s, u"04T03"_s, u"04T07"_s},
        {u"hh-mm"_s, u"04-07"_s, u"04-07"_s},
        {u"hh-dd-mm"_s, u"04-05-03"_s, u"04-05-03"_s},
        {u"hhxmm"_s, u"04x03"_s, u"04x07"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.toStdString());
        EXPECT_EQ(common::formatPicture(d, c.picture), c.untilLetter);
        EXPECT_EQ(common::formatPicture(d, c.picture, common::MonthNames::Regional,
                                        common::MinutesAfterHour::UntilCode),
                  c.untilCode);
    }
}

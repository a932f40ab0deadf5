/*
 * Checks how Cls_Time writes a date as text and moves it between local and Greenwich time. Each
 * test sets the clock that the fixture holds, calls one method and compares the result with a
 * worked value. Results depend on the clock's zone, on the season and, for dates out of range, on
 * an error number kept in a variable that the tests share.
 */
#include <QTimeZone>

#include <gtest/gtest.h>

#include "common/cls_time.h"
#include "common/errors.h"
#include "common/lib_public_erreurs.h"
#include "date_at.h"
#include "local_clock.h"
#include "qt_print.h"

using common::DateVb;
using namespace Qt::StringLiterals;

namespace {

using datetest::at;

class ClsTimeTest : public ::testing::Test {
protected:
    // Paris is one hour ahead of Greenwich in winter and two in summer, and the expected values
    // below rest on that. Declared before time, so the zone is in place when Cls_Time is
    // constructed.
    testsupport::LocalClock clock{"Europe/Paris"};
    Cls_Time time;
};

} // namespace

TEST_F(ClsTimeTest, WritesTheDateWithEnglishMonthsAndNoSeconds) {
    clock.set(QDate(2026, 7, 14), QTime(10, 15, 30));
    const bool gmt = true;
    EXPECT_EQ(time.GetGlobalTimeString(at(2026, 12, 13, 5, 56, 24), 0, gmt),
              u"13 Dec 2026 05:56:00 GMT"_s);
    // Seconds are cut, not rounded: 23:05:59 gives 23:05:00, not 23:06:00.
    EXPECT_EQ(time.GetGlobalTimeString(at(2027, 1, 2, 23, 5, 59), 0, gmt),
              u"02 Jan 2027 23:05:00 GMT"_s);
    EXPECT_TRUE(gmt);
}

TEST_F(ClsTimeTest, WritesTheOffsetGivenWhenNotGmt) {
    clock.set(QDate(2026, 7, 14), QTime(10, 15, 30));
    struct Case {
        int32_t offset;
        QString suffix;
    };
    // The sign covers hours and minutes together: -90 is -01:30, where rounding the hours down
    // would give -02. Hours are padded to two digits but not limited, so 6000 minutes give
    // +100:00.
    const Case cases[] = {{120, u" +02:00"_s},  {-300, u" -05:00"_s}, {330, u" +05:30"_s},
                          {-150, u" -02:30"_s}, {0, u" +00:00"_s},    {-90, u" -01:30"_s},
                          {45, u" +00:45"_s},   {6000, u" +100:00"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // The offset is only appended: 14:30 stays 14:30 whatever its value.
        EXPECT_EQ(time.GetGlobalTimeString(at(2026, 3, 5, 14, 30, 5), c.offset, false),
                  u"05 Mar 2026 14:30:00"_s + c.suffix);
    }
}

TEST_F(ClsTimeTest, EarliestDateMeansLocalTimeNowWithTheLocalOffset) {
    struct Case {
        const char* name;
        QDate date;
        QTime time;
        bool gmt;
        QString out;
    };
    const Case cases[] = {
        {"summer, GMT mark", QDate(2026, 7, 14), QTime(10, 15, 30), true,
         u"14 Jul 2026 10:15:00 GMT"_s},
        {"summer, offset", QDate(2026, 7, 14), QTime(10, 15, 30), false,
         u"14 Jul 2026 10:15:00 +02:00"_s},
        {"winter, offset", QDate(2026, 1, 15), QTime(8, 0, 0), false,
         u"15 Jan 2026 08:00:00 +01:00"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.date, c.time);
        // The -300 passed must leave no trace: the suffix comes from the clock's zone, +02:00 in
        // July and +01:00 in January.
        EXPECT_EQ(time.GetGlobalTimeString(DateVb::earliest(), -300, c.gmt), c.out);
    }
}

TEST_F(ClsTimeTest, ZoneTimeIsGreenwichNowMoved) {
    struct Case {
        const char* name;
        QDate date;
        QTime time;
        int32_t minutes;
        DateVb out;
    };
    // Worked for the second row: 00:10 in winter Paris is 23:10 Greenwich on the 14th, and 30
    // minutes less is 22:40.
    const Case cases[] = {
        {"summer", QDate(2026, 7, 14), QTime(14, 0, 0), 0, at(2026, 7, 14, 12, 0, 0)},
        {"winter, back across midnight", QDate(2026, 1, 15), QTime(0, 10, 0), -30,
         at(2026, 1, 14, 22, 40, 0)},
        {"forward across the year", QDate(2026, 12, 31), QTime(23, 30, 0), 120,
         at(2027, 1, 1, 0, 30, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.date, c.time);
        EXPECT_EQ(time.GetZoneTime(c.minutes), c.out);
    }
}

TEST_F(ClsTimeTest, GmtOfALocalDateUsesTheOffsetOfThatDate) {
    struct Case {
        const char* name;
        QDate today;
        DateVb local;
        DateVb out;
    };
    // The clock stands in the other season in the first two rows, so using today's offset would be
    // an hour out. 02:30 on 29 March does not exist in Paris; taken at +01:00 it gives 01:30.
    const Case cases[] = {
        {"summer date seen in winter", QDate(2026, 1, 15), at(2026, 7, 15, 14, 0, 0),
         at(2026, 7, 15, 12, 0, 0)},
        {"winter date seen in summer", QDate(2026, 7, 15), at(2027, 1, 15, 14, 0, 0),
         at(2027, 1, 15, 13, 0, 0)},
        {"across the new year", QDate(2026, 7, 15), at(2027, 1, 1, 0, 30, 0),
         at(2026, 12, 31, 23, 30, 0)},
        {"last summer hour", QDate(2026, 7, 15), at(2026, 10, 25, 1, 59, 0),
         at(2026, 10, 24, 23, 59, 0)},
        {"hour skipped in spring: winter offset", QDate(2026, 7, 15), at(2026, 3, 29, 2, 30, 0),
         at(2026, 3, 29, 1, 30, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.today, QTime(12, 0));
        EXPECT_EQ(time.GetGMT(c.local), c.out);
    }
}

TEST_F(ClsTimeTest, OutOfRangeGivesTheZeroDate) {
    // 23:00 in Paris is 22:00 Greenwich, and 120 minutes more reach midnight of year 10000, past
    // the last date. The error is not raised to the caller but left in PbLErreurNumero.
    clock.set(QDate(9999, 12, 31), QTime(23, 0, 0));
    Lib_Public::PbLErreurNumero = 0;
    EXPECT_EQ(time.GetZoneTime(120), DateVb());
    EXPECT_EQ(Lib_Public::PbLErreurNumero, common::err::InvalidProcedureCall);

    // Cleared again so that the number left by the first call cannot satisfy the second check.
    Lib_Public::PbLErreurNumero = 0;
    EXPECT_EQ(time.GetGMT(at(100, 1, 1, 0, 0, 0)), DateVb());
    EXPECT_EQ(Lib_Public::PbLErreurNumero, common::err::InvalidProcedureCall);
}

// The hour repeated when summer time ends reads as its first occurrence (summer time), whatever
// date was turned to Greenwich time just before, in the process's zone and in a zone the clock
// names.
TEST_F(ClsTimeTest, RepeatedAutumnHourIsItsFirstOccurrenceWhateverCameBefore) {
    struct Case {
        const char* name;
        QTimeZone zone; // invalid: the process's local zone (Europe/Paris)
        DateVb repeated;
        DateVb out;
    };
    // First occurrences: 02:30 at +02:00 is 00:30, and 01:30 in New York at -04:00 is 05:30. The
    // second occurrence would give an hour later in both.
    const Case cases[] = {
        {"local zone", QTimeZone(), at(2026, 10, 25, 2, 30, 0), at(2026, 10, 25, 0, 30, 0)},
        {"zone of the clock", QTimeZone("America/New_York"), at(2026, 11, 1, 1, 30, 0),
         at(2026, 11, 1, 5, 30, 0)},
    };
    const struct {
        const char* name;
        DateVb date;
    } kBefore[] = {{"July", at(2026, 7, 15, 12, 0, 0)},
                   {"December", at(2026, 12, 15, 12, 0, 0)},
                   {"29 March 02:30", at(2026, 3, 29, 2, 30, 0)},
                   {"25 October 03:30", at(2026, 10, 25, 3, 30, 0)}};
    for (const auto& c : cases) {
        if (c.zone.isValid()) {
            const QDateTime now(QDate(2026, 8, 1), QTime(12, 0), c.zone);
            // The lambda keeps its own copy of now, since the source is called after this block
            // has ended.
            platform::win::clock::setNowSource([now] { return now; });
        } else {
            clock.set(QDate(2026, 8, 1), QTime(12, 0));
        }
        for (const auto& before : kBefore) {
            SCOPED_TRACE(std::string(c.name) + ", after " + before.name);
            // Called only for what it may leave behind, so the result is dropped.
            static_cast<void>(time.GetGMT(before.date));
            EXPECT_EQ(time.GetGMT(c.repeated), c.out);
        }
    }
}

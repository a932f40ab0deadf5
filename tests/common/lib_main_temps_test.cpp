/*
 * Checks a 32-bit tick count stretched to 64 bits and a clock time written as text to the
 * millisecond. Both parts replace the real source first, the tick source through a seam guard and
 * the time through LocalClock, so the expected values are exact. The pure counter is fed lists of
 * readings, and then the public function is read through the replaced source.
 */
#include <vector>

#include <gtest/gtest.h>

#include "common/lib_main_temps.h"
#include "local_clock.h"
#include "platform/win/clock.h"
#include "qt_print.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;

TEST(LibMainGetTickCount64, GrowsAcrossTheWrap) {
    struct Case {
        const char* name;
        std::vector<uint32_t> readings;
        std::vector<int64_t> results;
    };
    const int64_t wrap = int64_t{1} << 32;
    // A reading lower than the one before adds 2^32 to the results from there on: 4294967000 then
    // 500 gives 4294967296 + 500. An equal reading adds nothing.
    const Case cases[] = {
        {"first reading as it is", {4294967000u}, {4294967000}},
        {"one wrap", {4294967000u, 500}, {4294967000, wrap + 500}},
        {"two wraps",
         {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 1},
         {0xFFFFFFFF, wrap, wrap + 0xFFFFFFFF, 2 * wrap + 1}},
        {"same reading is no wrap", {10, 10, 11}, {10, 10, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter remembers its last reading, so each case needs a new one.
        common::TickCounter64 counter;
        std::vector<int64_t> results;
        for (const uint32_t r : c.readings) {
            results.push_back(counter.read(r));
        }
        EXPECT_EQ(results, c.results);
    }
}

TEST(LibMainGetTickCount64, ReadsTheSystemCounter) {
    std::vector<uint32_t> readings = {4294967000u, 500};
    std::size_t next = 0;
    // Each read takes the next element, so the two calls below may read the source only once each.
    const testsupport::SeamGuard tickSeam(&platform::win::clock::setTickSource,
                                          [&] { return readings[next++]; });
    const int64_t first = Lib_Main::GetTickCount64();
    const int64_t second = Lib_Main::GetTickCount64();
    // The remainder drops whole wraps that earlier calls in the same process may have added.
    EXPECT_EQ(first % (int64_t{1} << 32), 4294967000);
    // 296 ticks lead from 4294967000 to 2^32, and 500 more follow.
    EXPECT_EQ(second - first, 796);
}

TEST(LibMainTimingMilliSec, WritesTheTimeToTheMillisecond) {
    testsupport::LocalClock clock;
    struct Case {
        QTime time;
        QString out;
    };
    const Case cases[] = {{QTime(9, 5, 3, 7), u"09:05:03:007"_s},
                          {QTime(0, 0, 0, 0), u"00:00:00:000"_s},
                          {QTime(23, 59, 59, 999), u"23:59:59:999"_s},
                          {QTime(14, 3, 7, 42), u"14:03:07:042"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        clock.set(QDate(2026, 3, 5), c.time);
        EXPECT_EQ(Lib_Main::TimingMilliSec(), c.out);
    }
}

TEST(LibMainTimingMilliSec, OneMillisecondGivesOneTextAndTheNextItsOwn) {
    testsupport::LocalClock clock;
    clock.set(QDate(2026, 3, 5), QTime(9, 5, 3, 7));
    const QString first = Lib_Main::TimingMilliSec();
    EXPECT_EQ(Lib_Main::TimingMilliSec(), first);
    // The steps change the millisecond, then only the date, then only the second. The last one
    // keeps millisecond 8, so a text reused on the millisecond alone would still read
    // 09:05:03:008.
    clock.set(QDate(2026, 3, 5), QTime(9, 5, 3, 8));
    EXPECT_EQ(Lib_Main::TimingMilliSec(), u"09:05:03:008"_s);
    clock.set(QDate(2026, 3, 6), QTime(9, 5, 3, 8));
    EXPECT_EQ(Lib_Main::TimingMilliSec(), u"09:05:03:008"_s) << "the next day";
    clock.set(QDate(2026, 3, 6), QTime(9, 5, 4, 8));
    EXPECT_EQ(Lib_Main::TimingMilliSec(), u"09:05:04:008"_s);
}

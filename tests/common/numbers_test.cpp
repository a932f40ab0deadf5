/*
 * Pins down how the common number helpers round, narrow to integer types and read numbers from
 * text. The tests are tables of cases run in a loop, with SCOPED_TRACE naming the row that fails.
 * Where a conversion may raise an error, raisedBy runs it and gives the error number, 0 meaning
 * none. Rounding comes first because the integer conversions build on it: they round half to even
 * and then check the range.
 */
#include <QString>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/numbers.h"
#include "qt_print.h"
#include "raised_by.h"

using namespace Qt::StringLiterals;

using testsupport::raisedBy;

TEST(Numbers, RoundsHalvesToEven) {
    struct Case {
        double in;
        double out;
    };
    // A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The last value is 2^52 +
    // 1, where doubles have no fraction left: rounding by adding 0.5 and taking the floor would
    // turn it into the next even number.
    const Case cases[] = {{2.5, 2},
                          {3.5, 4},
                          {0.5, 0},
                          {1.5, 2},
                          {-2.5, -2},
                          {-3.5, -4},
                          {2.49, 2},
                          {2.51, 3},
                          {-0.4, 0},
                          {-1.6, -2},
                          {7, 7},
                          {1e16, 1e16},
                          {4503599627370497.0, 4503599627370497.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(common::roundHalfEven(c.in), c.out);
    }
    // NaN is not equal even to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(common::roundHalfEven(std::nan(""))));
}

TEST(Numbers, IntegerConversionsRaiseOverflowOutsideTheirType) {
    struct Case {
        const char* name;
        double in;
        int32_t value;  // expected when no error
        int32_t number; // expected error
    };
    // The range applies to the rounded value: 32767.5 becomes 32768 and overflows, while -32768.5
    // becomes -32768 and fits.
    const Case int16Cases[] = {
        {"rounds to even", 2.5, 2, 0},
        {"top", 32767.4, 32767, 0},
        {"half above top rounds up out", 32767.5, 0, common::err::Overflow},
        {"bottom half stays (even)", -32768.5, -32768, 0},
        {"below bottom", -32769, 0, common::err::Overflow},
        {"not a number", std::nan(""), 0, common::err::Overflow},
        {"infinite", std::numeric_limits<double>::infinity(), 0, common::err::Overflow},
    };
    for (const auto& c : int16Cases) {
        SCOPED_TRACE(c.name);
        // A raised error skips the assignment, so `got` keeps this 0, which is why the overflow
        // rows expect the value 0.
        int16_t got = 0;
        EXPECT_EQ(raisedBy([&] { got = common::toInt16(c.in); }), c.number);
        EXPECT_EQ(got, c.value);
    }
    const Case int32Cases[] = {
        {"top", 2147483647.0, 2147483647, 0},
        {"half above top rounds to even out", 2147483647.5, 0, common::err::Overflow},
        {"bottom half stays (even)", -2147483648.5, std::numeric_limits<int32_t>::min(), 0},
        {"far out", 3e9, 0, common::err::Overflow},
        {"negative half", -0.5, 0, 0},
    };
    for (const auto& c : int32Cases) {
        SCOPED_TRACE(c.name);
        int32_t got = 0;
        EXPECT_EQ(raisedBy([&] { got = common::toInt32(c.in); }), c.number);
        EXPECT_EQ(got, c.value);
    }
    // The lower edge follows the same order: -0.5 rounds to zero and fits, -0.6 rounds to -1 and
    // overflows.
    const Case byteCases[] = {
        {"half rounds to even up", 127.5, 128, 0},
        {"half rounds to even down", 178.5, 178, 0},
        {"top half stays (even)", 255.4, 255, 0},
        {"above top", 255.5, 0, common::err::Overflow},
        {"negative half rounds to zero", -0.5, 0, 0},
        {"below zero", -0.6, 0, common::err::Overflow},
    };
    for (const auto& c : byteCases) {
        SCOPED_TRACE(c.name);
        uint8_t got = 0;
        EXPECT_EQ(raisedBy([&] { got = common::toByte(c.in); }), c.number);
        EXPECT_EQ(got, c.value);
    }
}

TEST(Numbers, ReadsTheLeadingNumber) {
    struct Case {
        QString in;
        double out;
    };
    // Reading stops at the first character that cannot continue the number, and text with no
    // number at its start gives 0. An exponent without digits is dropped, so "1e+x" is 1; D works
    // as E, so "3d2" is 300. A comma is no decimal separator, and a value too small for a double
    // becomes 0 without an error.
    const Case cases[] = {
        {u"12abc"_s, 12},    {u"  3.5x"_s, 3.5}, {u"abc"_s, 0},     {u""_s, 0},
        {u"-4.25"_s, -4.25}, {u"+7"_s, 7},       {u".5"_s, 0.5},    {u"1e3"_s, 1000},
        {u"2E-2"_s, 0.02},   {u"1e"_s, 1},       {u"1e+x"_s, 1},    {u"3d2"_s, 300},
        {u"1,5"_s, 1},       {u"\t\r\n 8"_s, 8}, {u"- 5"_s, 0},     {u"."_s, 0},
        {u"0x1A"_s, 0},      {u"2026"_s, 2026},  {u"1.2.3"_s, 1.2}, {u"-"_s, 0},
        {u"٣"_s, 0},         {u"1e-400"_s, 0},   {u"007"_s, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_DOUBLE_EQ(common::leadingNumber(c.in), c.out);
    }
    EXPECT_EQ(raisedBy([] { static_cast<void>(common::leadingNumber(u"1e999")); }),
              common::err::Overflow);
}

TEST(Numbers, ReadsATypedEntryWithBlanksAnywhereAndRadixPrefixes) {
    struct Case {
        QString in;
        double typed;
        double plain;
    };
    // `typed` skips blanks inside the number and knows the &H and &O prefixes; `plain` does
    // neither, so " 1 2 " gives 12 and 1. A digit outside the radix ends the reading: "&O19" is 1.
    const Case cases[] = {
        {u" 1 2 "_s, 12, 1},    {u"&HFF"_s, 255, 0},  {u"&hff"_s, 255, 0},  {u"&O17"_s, 15, 0},
        {u"&O19"_s, 1, 0},      {u"&HG"_s, 0, 0},     {u"1.5"_s, 1.5, 1.5}, {u"1,5"_s, 1, 1},
        {u"2e2"_s, 200, 200},   {u"-"_s, 0, 0},       {u"abc"_s, 0, 0},     {u"- 5"_s, -5, 0},
        {u"3\t0\n0"_s, 300, 3}, {u"12abc"_s, 12, 12}, {u""_s, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_DOUBLE_EQ(common::leadingNumber(c.in, common::NumberReading::TypedEntry), c.typed);
        EXPECT_DOUBLE_EQ(common::leadingNumber(c.in), c.plain);
    }
}

TEST(Numbers, WholeTextConversionRefusesWhatIsNotANumber) {
    // Blanks around the number are accepted, but "12ab" and the empty text raise TypeMismatch,
    // where leadingNumber would give 12 and 0.
    const struct {
        const char16_t* in;
        double out;
        int32_t number;
    } kCases[] = {{u" 12 ", 12, 0},
                  {u"-1.5", -1.5, 0},
                  {u"1e3", 1000, 0},
                  {u"12ab", 0, common::err::TypeMismatch},
                  {u"", 0, common::err::TypeMismatch}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(QString::fromUtf16(c.in).toStdString());
        double got = 0;
        EXPECT_EQ(raisedBy([&] { got = common::numberOf(QString::fromUtf16(c.in)); }), c.number);
        EXPECT_EQ(got, c.out);
    }
}

#pragma once

// The system's dates of the tests, built from their parts; a date that does not exist fails the
// test that asks for it.
#include <gtest/gtest.h>

#include "common/date_vb.h"

namespace datetest {

inline common::DateVb at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    const auto value = common::DateVb::fromParts(y, mo, d, h, mi, s);
    EXPECT_TRUE(value.has_value()) << y << "-" << mo << "-" << d;
    return value.value_or(common::DateVb());
}

} // namespace datetest

#pragma once

#include <cstdint>

#include "common/errors.h"

// The system's Long arithmetic, which the colour picker's renderers follow: a result outside 32
// bits raises Overflow (6), a division by 0 Division by zero (11).
namespace colourpicker {

inline int32_t times(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        common::raise(common::err::Overflow);
    }
    return result;
}

inline int32_t plus(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        common::raise(common::err::Overflow);
    }
    return result;
}

inline int32_t minus(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        common::raise(common::err::Overflow);
    }
    return result;
}

// Whole-number division, dropping the fraction, and division of doubles; both refuse 0.
inline int32_t quotient(int32_t dividend, int32_t divisor) {
    if (divisor == 0) {
        common::raise(common::err::DivisionByZero);
    }
    if (divisor == -1 && dividend == INT32_MIN) {
        common::raise(common::err::Overflow);
    }
    return dividend / divisor;
}

inline double ratio(double dividend, double divisor) {
    if (divisor == 0) {
        common::raise(common::err::DivisionByZero);
    }
    return dividend / divisor;
}

} // namespace colourpicker

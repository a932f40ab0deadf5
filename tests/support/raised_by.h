#pragma once

#include <cstdint>

#include "common/errors.h"

namespace testsupport {

// The error number that `f` raises, 0 when it returns.
template <typename F> int32_t raisedBy(F&& f) {
    try {
        f();
    } catch (const common::Error& e) {
        return e.number();
    }
    return 0;
}

// The number a control stand-in refuses `f` with, 0 when it accepts.
template <typename F> int32_t refusedBy(F&& f) {
    try {
        f();
    } catch (const platform::controls::ControlError& e) {
        return e.number();
    }
    return 0;
}

} // namespace testsupport

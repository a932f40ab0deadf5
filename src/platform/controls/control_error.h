#pragma once

#include <QString>
#include <cstdint>
#include <source_location>
#include <utility>

#include "platform/error/error.h"

namespace platform::controls {

// The number a control raises for a property value or an address it refuses.
inline constexpr int32_t kInvalidPropertyValue = 380;

// Raised by a control stand-in where the system's control raises a run-time error in the calling
// procedure; that procedure's error scope reports it under its own name, with no source.
class ControlError : public platform::Error {
public:
    ControlError(int32_t number, QString description,
                 std::source_location where = std::source_location::current())
        : Error(number, std::move(description), {}, where) {}
};

// Raises 380 "Invalid property value".
[[noreturn]] inline void
raiseInvalidPropertyValue(std::source_location where = std::source_location::current()) {
    throw ControlError(kInvalidPropertyValue, QStringLiteral("Invalid property value"), where);
}

} // namespace platform::controls

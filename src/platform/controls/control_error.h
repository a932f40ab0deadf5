#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <source_location>

namespace platform::controls {

// The number a control raises for a property value or an address it refuses.
inline constexpr int32_t kInvalidPropertyValue = 380;

// Raised by a control stand-in where the system's control raises a run-time error in the calling
// procedure; that procedure's error scope reports it under its own name.
class ControlError : public std::exception {
public:
    ControlError(int32_t number, QString description,
                 std::source_location where = std::source_location::current())
        : m_number(number)
        , m_description(std::move(description))
        , m_where(where) {}
    int32_t number() const { return m_number; }
    const QString& description() const { return m_description; }
    const std::source_location& where() const { return m_where; }
    const char* what() const noexcept override { return "control error"; }

private:
    int32_t m_number;
    QString m_description;
    std::source_location m_where;
};

// Raises 380 "Invalid property value".
[[noreturn]] inline void
raiseInvalidPropertyValue(std::source_location where = std::source_location::current()) {
    throw ControlError(kInvalidPropertyValue, QStringLiteral("Invalid property value"), where);
}

} // namespace platform::controls

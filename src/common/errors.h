#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

#include "platform/controls/control_error.h"
#include "platform/error/error.h"
#include "platform/error/result.h"

namespace common {

// The system's error numbers.
namespace err {
inline constexpr int32_t InvalidProcedureCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t BadFileNameOrNumber = 52;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t BadFileMode = 54;
inline constexpr int32_t FileAlreadyOpen = 55;
inline constexpr int32_t DeviceIoError = 57;
inline constexpr int32_t FileAlreadyExists = 58;
inline constexpr int32_t DiskFull = 61;
inline constexpr int32_t TooManyFiles = 67;
inline constexpr int32_t PermissionDenied = 70;
inline constexpr int32_t PathFileAccessError = 75;
inline constexpr int32_t PathNotFound = 76;
inline constexpr int32_t InvalidPropertyValue = platform::controls::kInvalidPropertyValue;
inline constexpr int32_t ControlArrayElementMissing = 340;
inline constexpr int32_t ObjectRequired = 424;
inline constexpr int32_t Cancelled = 32755;
} // namespace err

// One failure: number, description and source, as the failing component reports them. The one
// error type of every layer, thrown by `raise` and reported by the scopes.
using Error = platform::Error;

// The system's own description of an error number ("File not found" for 53).
QString descriptionOf(int32_t number);
// An error of the given number with its standard description.
Error errorOf(int32_t number, const QString& source = {},
              std::source_location where = std::source_location::current());

// Throws the error of that number (with its standard description when none is given): the step
// cannot go on, and the procedure's scope reports it and returns its default.
[[noreturn]] void raise(int32_t number, const QString& description = {}, const QString& source = {},
                        std::source_location where = std::source_location::current());

// Where the scopes' failures go: the error record and the log, which Lib_Public installs at start
// (`line` is a line of the procedure's own file). Until one is installed a failure stays in its
// scope. An empty function removes the reporter.
using ErrorReporter =
    std::function<void(const Error& e, int32_t line, int16_t noZone, const QString& procedure)>;
void setErrorReporter(ErrorReporter reporter);

// The error scope of one procedure: "log the error and go on with the next step". A failed step
// is handed to the installed reporter with the procedure's base index and "Module:Procedure".
// A procedure whose body may throw between its steps runs that body as one step too.
class ErrorScope {
public:
    explicit ErrorScope(QString procedure, int16_t noZone = -1)
        : m_procedure(std::move(procedure))
        , m_noZone(noZone) {}
    // A name that costs formatting (a value in it) is built only when the scope reports or is
    // asked for it: a procedure run in a loop pays nothing while its steps succeed.
    explicit ErrorScope(std::function<QString()> nameOf, int16_t noZone = -1)
        : m_nameOf(std::move(nameOf))
        , m_noZone(noZone) {}

    void setZone(int16_t noZone) { m_noZone = noZone; }
    int16_t zone() const { return m_noZone; }
    const QString& procedure() const;
    bool failed() const { return m_failures > 0; }
    int failures() const { return m_failures; }
    const Error& lastError() const { return m_last; }

    void report(const Error& e, std::source_location where = std::source_location::current());
    void report(int32_t number, const QString& description = {},
                std::source_location where = std::source_location::current());

    // Runs one step; what it throws is reported and the step yields `fallback`.
    template <typename F, typename R = std::invoke_result_t<F>>
    requires(!std::is_void_v<R>) R
        step(F&& f, R fallback, std::source_location where = std::source_location::current()) {
        try {
            return std::forward<F>(f)();
        } catch (...) {
            reportCurrentException(where);
        }
        return fallback;
    }

    // Runs one step with no result; returns false when it failed.
    template <typename F>
    requires std::is_void_v<std::invoke_result_t<F>>
    bool step(F&& f, std::source_location where = std::source_location::current()) {
        try {
            std::forward<F>(f)();
            return true;
        } catch (...) {
            reportCurrentException(where);
        }
        return false;
    }

    // Runs a step whose numbered failure is stepped over on purpose: nothing is recorded, the
    // scope stays as it was, and the caller says why that failure may pass. Anything else the
    // step throws is a fault, not a failure the caller chose to drop: the scope reports it as
    // `step` would. Returns false when the step did not complete.
    template <typename F>
    requires std::is_void_v<std::invoke_result_t<F>>
    bool ignoring(F&& f, std::source_location where = std::source_location::current()) {
        bool dropped = false;
        const bool completed = step(
            [&] {
                try {
                    std::forward<F>(f)();
                } catch (const Error&) { // the numbered failure the caller drops on purpose
                    dropped = true;
                }
            },
            where);
        return completed && !dropped;
    }

    // The same for a step with a result: `fallback` when it did not complete.
    template <typename F, typename R = std::invoke_result_t<F>>
    requires(!std::is_void_v<R>) R
        ignoring(F&& f, R fallback, std::source_location where = std::source_location::current()) {
        std::optional<R> result;
        step(
            [&] {
                try {
                    result.emplace(std::forward<F>(f)());
                } catch (const Error&) { // the numbered failure the caller drops on purpose
                }
            },
            where);
        return result ? std::move(*result) : std::move(fallback);
    }

private:
    // Reports the exception being handled: our error (a control's refusal and a scripting
    // failure among them) or any standard exception. Anything else goes on up.
    void reportCurrentException(const std::source_location& where);
    // The raising line when it lies in the step's own file, else the step's line: an error
    // raised inside a shared helper is logged at the line of the procedure that called it.
    static int32_t lineOf(const std::source_location& raised, const std::source_location& step);
    void record(const Error& e, int32_t line);
    void reportUnexpected(const std::exception& e, const std::source_location& where);

    mutable QString m_procedure;
    mutable std::function<QString()> m_nameOf;
    int16_t m_noZone;
    int m_failures = 0;
    Error m_last;
};

} // namespace common

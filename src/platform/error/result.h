#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/error/error.h"

namespace platform {

// What a step gives: its value, or the error that stopped it. Result<void> is a step without a
// value. Reading the value of a failed result throws its error, so a step run by an error scope
// may just read it.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error)
        : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    const T& value() const& {
        throwIfFailed();
        return std::get<0>(m_state);
    }
    T& value() & {
        throwIfFailed();
        return std::get<0>(m_state);
    }
    T&& value() && {
        throwIfFailed();
        return std::get<0>(std::move(m_state));
    }
    T valueOr(T fallback) const& { return ok() ? std::get<0>(m_state) : std::move(fallback); }

    // The error of a failed result (reading it from a result that holds a value is a fault).
    const Error& error() const { return std::get<1>(m_state); }

private:
    void throwIfFailed() const {
        if (!ok()) {
            throw std::get<1>(m_state);
        }
    }

    std::variant<T, Error> m_state;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error)) {}

    bool ok() const noexcept { return !m_error.has_value(); }
    explicit operator bool() const noexcept { return ok(); }

    // Throws the error of a failed result.
    void value() const {
        if (m_error) {
            throw *m_error;
        }
    }
    const Error& error() const { return m_error.value(); }

private:
    std::optional<Error> m_error;
};

// Runs `f` and hands back what it gives, or the error of kind E (by default any of ours) that it
// raised: for a caller that looks at a failure before deciding on it (step over one number,
// collect the errors of a batch). Anything else goes on up, to the procedure's error scope.
template <typename E = Error, typename F, typename R = std::invoke_result_t<F>>
requires std::is_base_of_v<Error, E> Result<R> attempt(F&& f) {
    try {
        if constexpr (std::is_void_v<R>) {
            std::forward<F>(f)();
            return {};
        } else {
            return std::forward<F>(f)();
        }
    } catch (const E& e) {
        return Result<R>(static_cast<const Error&>(e));
    }
}

} // namespace platform

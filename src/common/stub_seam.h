#pragma once

#include <functional>
#include <utility>

namespace common {

// A test seam that replaces what a call does, where an ObserverSeam only watches it: while a
// Guard lives, the procedure hands its arguments to the guard's stub and answers the stub's
// result instead of its own; the guard restores the stub before it when it ends. Nothing
// replaces anything in the program. Each seam is its own type, named by a tag:
//   struct SaveTag;
//   using SaveStub = common::StubSeam<SaveTag, bool(int16_t Idx, const QString& Code)>;
//   ...
//   if (SaveStub::active()) { return SaveStub::call(Idx, Code); }
template <typename Tag, typename Signature> class StubSeam;

template <typename Tag, typename R, typename... Args> class StubSeam<Tag, R(Args...)> {
public:
    using Stub = std::function<R(Args...)>;

    class Guard {
    public:
        explicit Guard(Stub s)
            : m_previous(std::exchange(stub(), std::move(s))) {}
        ~Guard() { stub() = std::move(m_previous); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Stub m_previous;
    };

    // True while a guard's stub stands in for the procedure.
    static bool active() { return static_cast<bool>(stub()); }

    // The stub's answer; only while active().
    static R call(Args... args) { return stub()(args...); }

private:
    static Stub& stub() {
        static Stub s;
        return s;
    }
};

} // namespace common

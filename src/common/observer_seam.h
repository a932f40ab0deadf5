#pragma once

#include <functional>
#include <utility>

namespace common {

// A test seam that watches calls: while a Guard lives, notify() hands its arguments to the
// guard's observer, and the guard restores the observer before it when it ends. Nothing listens
// in the program. Each seam is its own type, named by a tag:
//   struct KeysTag;
//   using KeyboardObserver = common::ObserverSeam<KeysTag, int16_t, int16_t>;
template <typename Tag, typename... Args> class ObserverSeam {
public:
    using Observer = std::function<void(Args...)>;

    class Guard {
    public:
        explicit Guard(Observer o)
            : m_previous(std::exchange(observer(), std::move(o))) {}
        ~Guard() { observer() = std::move(m_previous); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Observer m_previous;
    };

    // True while a guard watches.
    static bool observed() { return static_cast<bool>(observer()); }

    static void notify(Args... args) {
        if (observer()) {
            observer()(args...);
        }
    }

private:
    static Observer& observer() {
        static Observer o;
        return o;
    }
};

} // namespace common

#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

// Installs a test's replacement through a seam's setter and puts the default back (an empty
// value) when it goes: `SeamGuard boxes(&platform::win::setMsgBoxAnswerer, answerer);`
template <typename T> class SeamGuard {
public:
    template <typename F>
    SeamGuard(void (*set)(T), F&& replacement)
        : m_set(set) {
        m_set(T(std::forward<F>(replacement)));
    }
    ~SeamGuard() { m_set(T{}); }
    SeamGuard(const SeamGuard&) = delete;
    SeamGuard& operator=(const SeamGuard&) = delete;

private:
    void (*m_set)(T);
};

template <typename T, typename F> SeamGuard(void (*)(T), F&&) -> SeamGuard<T>;

// The seams a fixture replaces for each of its tests, each put back when the fixture goes.
class SeamGuards {
public:
    SeamGuards() = default;
    SeamGuards(const SeamGuards&) = delete;
    SeamGuards& operator=(const SeamGuards&) = delete;
    ~SeamGuards() {
        for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it) {
            (*it)();
        }
    }

    template <typename T, typename F> void set(void (*setter)(T), F&& replacement) {
        setter(T(std::forward<F>(replacement)));
        m_restore.emplace_back([setter] { setter(T{}); });
    }

private:
    std::vector<std::function<void()>> m_restore;
};

} // namespace testsupport

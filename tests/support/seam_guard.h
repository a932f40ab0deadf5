#pragma once

#include <utility>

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

} // namespace testsupport

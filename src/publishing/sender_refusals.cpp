/*
 * Times each refusal against both the previous refusal and the last logged one.
 */
#include "publishing/sender_refusals.h"

#include <utility>

namespace publishing {

std::optional<RefusalNote> RefusalThrottle::refused(int64_t nowMs) {
    // Refusals at 0, 6000 and 12000 ms log the first and third; the third has notLogged 1 and
    // incident false.
    const bool newRun = !m_lastRefused || nowMs - *m_lastRefused >= kIntervalMs;
    m_lastRefused = nowMs;
    if (m_lastLogged && nowMs - *m_lastLogged < kIntervalMs) {
        ++m_notLogged;
        return std::nullopt;
    }
    m_lastLogged = nowMs;
    return RefusalNote{.notLogged = std::exchange(m_notLogged, 0), .incident = newRun};
}

} // namespace publishing

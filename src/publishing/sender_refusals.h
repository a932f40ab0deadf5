#pragma once

#include <cstdint>
#include <optional>

namespace publishing {

// What the log says of one refused datagram when it says something.
struct RefusalNote {
    // Refusals only counted since the last line written.
    int64_t notLogged = 0;
    // The first refusal of a run (none in the 10 s before it) is an incident.
    bool incident = false;
};

// Keeps a flood of refused datagrams out of the log: one line per listener at most every 10 s,
// the next line telling how many were only counted meanwhile.
class RefusalThrottle {
public:
    static constexpr int64_t kIntervalMs = 10000;

    // A refusal at `nowMs` (a steady clock): its note when a line is due, else nothing.
    [[nodiscard]] std::optional<RefusalNote> refused(int64_t nowMs);

private:
    std::optional<int64_t> m_lastLogged;
    std::optional<int64_t> m_lastRefused;
    int64_t m_notLogged = 0;
};

} // namespace publishing

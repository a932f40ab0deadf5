#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>

#include <gtest/gtest.h>
#include <sys/types.h>

namespace testsupport {

// Sends `signalNumber` to one child process. A pid that names no single process is refused: 0
// (a child that never started) would signal this whole process group, the test runner included,
// and a negative one a whole group or every process we may reach.
[[nodiscard]] inline ::testing::AssertionResult signalChild(long long pid, int signalNumber) {
    if (pid <= 0) {
        return ::testing::AssertionFailure()
               << "refused to send signal " << signalNumber << " to pid " << pid;
    }
    if (::kill(static_cast<pid_t>(pid), signalNumber) != 0) {
        return ::testing::AssertionFailure()
               << "kill(" << pid << ", " << signalNumber << ") failed: " << std::strerror(errno);
    }
    return ::testing::AssertionSuccess();
}

} // namespace testsupport

#pragma once

// Stations meeting on one sound in tests: each a forked child process with its own data folder,
// held at a step of its change and let go or killed by the test.
#include <QDir>
#include <QFile>
#include <QString>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/tags/tag_journal.h"
#include "signal_child.h"
#include "tag_change.h"

namespace tagtest {

// A child process the test holds, lets go and waits for; its exit code as inChild gives it. A
// child the test did not wait for (a check that failed on the way) is killed with the test.
class Child {
public:
    explicit Child(const std::function<int()>& work)
        : m_pid(::fork()) {
        if (m_pid == 0) {
            endWithResultOf(work);
        }
        EXPECT_GT(m_pid, 0) << "fork failed";
    }
    ~Child() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits until the child stops itself (holdAt) or ends; true when it stopped.
    bool stopped() {
        int status = 0;
        if (::waitpid(m_pid, &status, WUNTRACED) != m_pid) {
            return false;
        }
        if (!WIFSTOPPED(status)) {
            m_pid = 0;
            return false;
        }
        return true;
    }
    [[nodiscard]] ::testing::AssertionResult signal(int number) const {
        return testsupport::signalChild(m_pid, number);
    }
    // Its status once it has ended.
    int end() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        return status;
    }

private:
    pid_t m_pid;
};

// In the child: stops itself at the `count`-th report of `step`, for the test to act while the
// change is held there.
inline void holdAt(platform::tags::ChangeStep step, int count) {
    savedInPlaceFor(step);
    platform::tags::setChangeStepWatcher(
        [step, count, seen = 0](platform::tags::ChangeStep now) mutable {
            if (now == step && ++seen == count) {
                ::raise(SIGSTOP);
            }
        });
}

// One byte sent from one process to another through a pipe.
class Signal {
public:
    Signal() { EXPECT_EQ(::pipe(m_fds), 0); }
    ~Signal() {
        for (const int fd : m_fds) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    void send() const { EXPECT_EQ(::write(m_fds[1], "!", 1), 1); }
    // A process that receives never sends on the same pipe: its own writing end goes, so that the
    // end of the sender ends the wait.
    bool receive() {
        if (m_fds[1] >= 0) {
            ::close(m_fds[1]);
            m_fds[1] = -1;
        }
        char c = 0;
        return ::read(m_fds[0], &c, 1) == 1;
    }

private:
    int m_fds[2] = {-1, -1};
};

// A station of its own: its data folder, where the program keeps what is the user's alone.
inline void becomeStation(const QString& dataFolder) {
    QDir().mkpath(dataFolder);
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder));
}

// A save of a new title and cover of `file` (the new cover made in `folder`) in a child that
// stops itself half-way through the ID3v2 tag, at the second range its change writes; in the
// station whose data folder is `station`, or the test's own when it is empty.
inline Child saveHeldHalfWay(const QString& folder, const QString& file,
                             const QString& station = {}) {
    return Child([&] {
        if (!station.isEmpty()) {
            becomeStation(station);
        }
        holdAt(platform::tags::ChangeStep::RangeWritten, 2);
        return saveNewTitleAndCover(folder, file, QStringLiteral("Nouveau"));
    });
}

// Kills a child held at a step of its change; a failure when it does not end by that kill.
[[nodiscard]] inline ::testing::AssertionResult killHeld(Child& child) {
    if (::testing::AssertionResult sent = child.signal(SIGKILL); !sent) {
        return sent;
    }
    if (!killedBySigkill(child.end())) {
        return ::testing::AssertionFailure() << "the held child did not end by the kill";
    }
    return ::testing::AssertionSuccess();
}

} // namespace tagtest

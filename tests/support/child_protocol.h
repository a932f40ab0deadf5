#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <functional>
#include <utility>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// Tests that re-run a test binary as a child talk with it in lines that start with "@" on its
// standard output; anything else the child prints is passed over.
inline void sayToParent(const QByteArray& line) {
    std::fputs(("@" + line + "\n").constData(), stdout);
    std::fflush(stdout);
}

// The child's next protocol line, waiting for it as long as the child lives; empty when it ends.
inline QByteArray nextProtocolLine(QProcess& process, int timeoutMs = 60000) {
    for (;;) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith('@')) {
                return line.mid(1);
            }
        }
        if (!process.waitForReadyRead(timeoutMs)) {
            return {};
        }
    }
}

// Whether a child that has ended ended by itself with code 0.
inline bool endedWithCodeZero(const QProcess& process) {
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// How a child ended, for a failure's message: its exit code or the signal that ended it, then
// its standard error.
inline QByteArray howItEnded(QProcess& process) {
    return (process.exitStatus() == QProcess::NormalExit ? "exit code " : "signal ") +
           QByteArray::number(process.exitCode()) + "; its standard error:\n" +
           process.readAllStandardError();
}

// The test binary run again as a child process running the one test that `filter` names; the
// environment variables tell that test which part to play (it skips itself when they are
// missing). A child still running at the end is killed. `beforeStart` runs in the child between
// fork and exec (to give up rights, for example).
class TestChild {
public:
    // `program` is this binary unless given (a copy of it, see programCopyForNobody).
    TestChild(const QString& filter, const QList<std::pair<QString, QString>>& environment,
              std::function<void()> beforeStart = {}, const QString& program = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment) {
            env.insert(name, value);
        }
        m_process.setProcessEnvironment(env);
        if (beforeStart) {
            m_process.setChildProcessModifier(beforeStart);
        }
        m_process.start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program,
                        {QStringLiteral("--gtest_filter=") + filter});
        EXPECT_TRUE(m_process.waitForStarted());
    }
    ~TestChild() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    TestChild(const TestChild&) = delete;
    TestChild& operator=(const TestChild&) = delete;

    QByteArray next() { return nextProtocolLine(m_process); }
    // Sends a line at once: a buffered line would wait for the next wait on this very child.
    void send(const QByteArray& line) {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten();
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// The unprivileged user that children run as to meet the limits of an ordinary user.
inline constexpr uid_t kNobody = 65534;

// Gives up root's rights in a child, between fork and exec; a child that cannot ends at once.
inline void becomeNobody() {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        ::_exit(127);
    }
}

// Opens `folder` and every folder above it up to `top` (both included) to every user's reading
// and passing, so that nobody reaches what lies in them; false on failure.
inline bool openFoldersUpTo(const QString& folder, const QString& top) {
    constexpr auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    const QString end = QFileInfo(top).absoluteFilePath();
    for (QString dir = QFileInfo(folder).absoluteFilePath(); dir.startsWith(end);
         dir = QFileInfo(dir).absolutePath()) {
        if (!QFile::setPermissions(dir, open)) {
            return false;
        }
        if (dir == end) {
            break;
        }
    }
    return true;
}

// A copy of this test binary in `folder` (a test's temporary folder, below `top`) that nobody
// may run: the build tree may lie in a folder only its owner enters, as `mktemp -d` makes them.
// Empty on failure.
inline QString programCopyForNobody(const QString& folder, const QString& top) {
    const QString copy = folder + QStringLiteral("/") +
                         QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (!QDir().mkpath(folder) || !openFoldersUpTo(folder, top)) {
        return {};
    }
    if (!QFileInfo::exists(copy) && !QFile::copy(QCoreApplication::applicationFilePath(), copy)) {
        return {};
    }
    const bool runnable = QFile::setPermissions(
        copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                  QFileDevice::ExeOther);
    return runnable ? copy : QString();
}

} // namespace testsupport

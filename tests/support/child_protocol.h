#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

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

// The test binary run again as a child process running the one test that `filter` names; the
// environment variables tell that test which part to play (it skips itself when they are
// missing). A child still running at the end is killed. `beforeStart` runs in the child between
// fork and exec (to give up rights, for example).
class TestChild {
public:
    TestChild(const QString& filter, const QList<std::pair<QString, QString>>& environment,
              std::function<void()> beforeStart = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment) {
            env.insert(name, value);
        }
        m_process.setProcessEnvironment(env);
        if (beforeStart) {
            m_process.setChildProcessModifier(beforeStart);
        }
        m_process.start(QCoreApplication::applicationFilePath(),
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

} // namespace testsupport

#pragma once

// Another process that holds an exclusive lock (flock) on a file, as another station's tag save
// or conversion holds it, until the test lets it go.
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

class FileLockHolder {
public:
    // Locks `nativePath` (made when missing) from a child process; holding() tells whether it
    // took the lock.
    explicit FileLockHolder(const QString& nativePath) {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QStringLiteral(R"(
import fcntl, sys
f = open(sys.argv[1], 'a')
fcntl.flock(f, fcntl.LOCK_EX)
print('held', flush=True)
sys.stdin.read()
)"),
                         nativePath});
        m_holding = m_process.waitForReadyRead(30000) &&
                    m_process.readAllStandardOutput().trimmed() == "held";
        EXPECT_TRUE(m_holding) << m_process.readAllStandardError().toStdString();
    }
    ~FileLockHolder() { letGo(); }
    FileLockHolder(const FileLockHolder&) = delete;
    FileLockHolder& operator=(const FileLockHolder&) = delete;

    [[nodiscard]] bool holding() const { return m_holding; }
    // The holder ends, and the lock with it.
    void letGo() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            m_process.waitForFinished();
        }
        m_holding = false;
    }

private:
    QProcess m_process;
    bool m_holding = false;
};

} // namespace testsupport

#pragma once

// What the tests of in-place tag changes share: a file written whole, where its ID3v2 tag ends, a
// change run in a forked child, and the journal a change of a file keeps.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/controls/control_error.h"
#include "platform/tags/tag_journal.h"
#include "signal_child.h"

namespace tagtest {

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline qint64 tagEnd(const QByteArray& b) {
    if (!b.startsWith("ID3")) {
        return 0;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData());
    return 10 + ((u[6] & 0x7F) << 21 | (u[7] & 0x7F) << 14 | (u[8] & 0x7F) << 7 | (u[9] & 0x7F));
}

// Runs `work` in a forked child; its exit status as waitpid gives it, a ControlError ending the
// child with its number. `killAfterUs` > 0 kills the child with SIGKILL that many microseconds
// after its start.
inline int inChild(const std::function<int()>& work, int killAfterUs = 0) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        int code = 99;
        try {
            code = work();
        } catch (const platform::controls::ControlError& e) {
            code = e.number();
        }
        ::_exit(code);
    }
    if (killAfterUs > 0) {
        ::usleep(static_cast<useconds_t>(killAfterUs));
        EXPECT_TRUE(testsupport::signalChild(pid, SIGKILL));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The journal that an in-place change of `file` keeps while it is under way (named by the file's
// device and inode).
inline QString journalOf(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) {
        return {};
    }
    return QString::fromLocal8Bit(platform::tags::journalPathOf(static_cast<quint64>(st.st_dev),
                                                                static_cast<quint64>(st.st_ino)));
}

} // namespace tagtest

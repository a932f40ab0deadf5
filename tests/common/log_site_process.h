#pragma once

// A process of the site forked from a log test, and the kernel's lock table, for the tests where
// two processes meet at the day file.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <csignal>
#include <functional>

#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// A process of the site forked from the test, run by `body` with its end of a socket pair; the
// test and the process speak in single bytes. A process still running at the end is killed.
class SiteProcess {
public:
    explicit SiteProcess(const std::function<void(int)>& body, rlim_t fileSizeLimit = 0) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            if (fileSizeLimit > 0) {
                // A write past the limit fails with EFBIG, as one on a full disk with ENOSPC.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                    ::_exit(2);
                }
            }
            body(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        m_fd = fds[0];
    }
    ~SiteProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    SiteProcess(const SiteProcess&) = delete;
    SiteProcess& operator=(const SiteProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0 && m_fd >= 0; }
    void send(char c) const { static_cast<void>(::write(m_fd, &c, 1)); }
    // Whether the process said something that waits to be read.
    bool said() const {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    // The process's next byte; 0 when it ended first (or said nothing for a minute: a fault).
    char next() const {
        pollfd p{m_fd, POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, 60000) <= 0 || ::read(m_fd, &c, 1) != 1) {
            return 0;
        }
        return c;
    }
    // True when the process ended by itself with code 0.
    bool endedWell() {
        int status = 0;
        const bool ended = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = 0;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The process's side.
    static void say(int fd, char c) { static_cast<void>(::write(fd, &c, 1)); }
    static char hear(int fd) {
        char c = 0;
        return ::read(fd, &c, 1) == 1 ? c : char{0};
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
};

// Whether process `pid` waits for a lock that another holds (`waiting`), or holds one, as the
// kernel's lock table shows; on the file at `path` only, when one is given.
inline bool inLockTable(pid_t pid, bool waiting, const QString& path = {}) {
    QByteArray inode;
    if (!path.isEmpty()) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            return false;
        }
        inode = ':' + QByteArray::number(static_cast<qulonglong>(st.st_ino)) + ' ';
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray owner = ' ' + QByteArray::number(pid) + ' ';
    for (const QByteArray& line : locks.readAll().split('\n')) {
        if (line.contains("->") == waiting && line.contains(owner) && line.contains(inode)) {
            return true;
        }
    }
    return false;
}

} // namespace testsupport

#pragma once

#include <QByteArray>
#include <csignal>
#include <functional>
#include <optional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Runs `body` in a forked child whose files cannot grow past `limitBytes` (RLIMIT_FSIZE, with
// SIGXFSZ ignored, so a write past the limit fails with EFBIG as one on a full disk fails with
// ENOSPC), and gives back the bytes the body returned; nothing when the child did not end
// normally. The child sees the test's whole world, started program included; what it changes
// stays in the child. A small tmpfs would need rights that CI and developers may not have.
inline std::optional<QByteArray> inChildWithFileSizeLimit(rlim_t limitBytes,
                                                          const std::function<QByteArray()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{limitBytes, limitBytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(2);
        }
        const QByteArray out = body();
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n =
                ::write(fds[1], out.constData() + done, static_cast<size_t>(out.size() - done));
            if (n <= 0) {
                ::_exit(3);
            }
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray received;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        received.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return received;
}

} // namespace testsupport

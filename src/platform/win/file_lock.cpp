#include "platform/win/file_lock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::win {

namespace {

// The errors of an open for writing that leave an open for reading worth a try: the process may
// not write the file, or the file system is read-only.
bool mayOnlyRead(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

int openRetrying(const QByteArray& name, int flags, mode_t mode = 0) {
    for (;;) {
        const int fd = ::open(name.constData(), flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

QString groupSource(const QString& path, const QString& groupOf) {
    return groupOf.isEmpty() ? QFileInfo(path).absolutePath() : groupOf;
}

// A file made and removed by another process between two of our opens is tried again, a few
// times.
constexpr int kOpenAttempts = 8;

// The lock `operation` on `fd`, asked again when a signal cut the call short: 0 once taken, else
// the system's error number (EBADF for a lock with no file).
int flockOf(int fd, int operation) {
    if (fd < 0) {
        return EBADF;
    }
    for (;;) {
        if (::flock(fd, operation) == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

} // namespace

int openShared(const QString& path, int flags, const QString& groupOf) {
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        const int made = openRetrying(name, flags | O_CREAT | O_EXCL, 0666);
        if (made >= 0) {
            shareWithGroup(made, groupSource(path, groupOf));
            return made;
        }
        if (errno != EEXIST) {
            return -1;
        }
        const int fd = openRetrying(name, flags);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

FileLock::~FileLock() {
    close();
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_opened(other.m_opened)
    , m_fd(std::exchange(other.m_fd, -1))
    , m_error(other.m_error)
    , m_readOnly(other.m_readOnly)
    , m_created(other.m_created)
    , m_followLinks(other.m_followLinks) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_opened = other.m_opened;
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
        m_readOnly = other.m_readOnly;
        m_created = other.m_created;
        m_followLinks = other.m_followLinks;
    }
    return *this;
}

bool FileLock::open(const QString& path, const OpenOptions& options) {
    close();
    m_path = path;
    m_followLinks = options.followLinks;
    m_readOnly = false;
    m_created = false;
    m_error = 0;
    const QByteArray name = QFile::encodeName(path);
    // Not waiting for a writer of a pipe; a regular file reads and writes as without it.
    const int base =
        (options.followLinks ? 0 : O_NOFOLLOW) | (options.onlyRegular ? O_NONBLOCK : 0);
    int fd = -1;
    int error = ENOENT;
    for (int attempt = 0; attempt < kOpenAttempts && fd < 0; ++attempt) {
        int createError = 0;
        if (options.create) {
            // The group's rights are added once its group is given.
            fd = openRetrying(name, base | O_RDWR | O_CREAT | O_EXCL, options.mode);
            if (fd >= 0) {
                m_created = true;
                if (options.forGroup) {
                    shareWithGroup(fd, groupSource(path, options.groupOf), options.mode);
                }
                break;
            }
            createError = errno;
            if (createError != EEXIST && !mayOnlyRead(createError)) {
                m_error = createError;
                return false;
            }
        }
        fd = openRetrying(name, base | O_RDWR);
        error = errno;
        if (fd < 0 && mayOnlyRead(error)) {
            fd = openRetrying(name, base | O_RDONLY);
            m_readOnly = fd >= 0;
            // Removed between the two opens: the refusal to write is the answer.
            if (fd < 0 && errno != ENOENT) {
                error = errno;
            }
        }
        if (fd >= 0) {
            break;
        }
        if (error != ENOENT || !options.create) {
            break;
        }
        // Missing although it could not be made: the folder takes no new file.
        if (createError != EEXIST) {
            error = createError;
            break;
        }
    }
    if (fd < 0) {
        m_error = error;
        return false;
    }
    if (::fstat(fd, &m_opened) != 0 || (options.onlyRegular && !S_ISREG(m_opened.st_mode))) {
        m_error = S_ISDIR(m_opened.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    if (options.onlyRegular) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) {
            static_cast<void>(::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK));
        }
    }
    m_fd = fd;
    return true;
}

void FileLock::adopt(int fd, const QString& path) {
    close();
    m_path = path;
    m_fd = fd;
    m_error = 0;
    m_created = false;
    m_followLinks = false;
    const int flags = ::fcntl(fd, F_GETFL);
    m_readOnly = flags >= 0 && (flags & O_ACCMODE) == O_RDONLY;
    m_opened = {};
    static_cast<void>(::fstat(fd, &m_opened));
}

FileLock::State FileLock::stateOf(int error) const {
    switch (error) {
    case EWOULDBLOCK:
        return State::Held;
    case ENOLCK:
    case EOPNOTSUPP:
        return State::NoLocks;
    case EBADF:
        // A network file system locks only a file open for writing: read only, the lock tells
        // nothing of other holders.
        return m_readOnly && m_fd >= 0 ? State::CannotTell : State::Failed;
    default:
        return State::Failed;
    }
}

FileLock::State FileLock::tryLock(Kind kind) {
    m_error = flockOf(m_fd, (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    return m_error == 0 ? State::Taken : stateOf(m_error);
}

FileLock::State FileLock::lock(Kind kind) {
    m_error = flockOf(m_fd, kind == Kind::Exclusive ? LOCK_EX : LOCK_SH);
    return m_error == 0 ? State::Taken : stateOf(m_error);
}

FileLock::State FileLock::lockWithin(std::chrono::milliseconds wait, Kind kind,
                                     const std::function<bool()>& waiting) {
    QElapsedTimer waited;
    waited.start();
    // Short pauses first: most holders let go within a write.
    int pauseMs = 1;
    constexpr int kLongestPauseMs = 20;
    for (;;) {
        const State state = tryLock(kind);
        if (state != State::Held) {
            return state;
        }
        qint64 left = kLongestPauseMs;
        if (wait != kNoBound) {
            left = wait.count() - waited.elapsed();
            if (left <= 0) {
                return State::Held;
            }
        }
        if (waiting && !waiting()) {
            return State::Stopped;
        }
        const auto pause = std::min<qint64>(pauseMs, left);
        ::usleep(static_cast<useconds_t>(pause * 1000));
        pauseMs = std::min(pauseMs * 2, kLongestPauseMs);
    }
}

bool FileLock::stillNamed() const {
    if (m_fd < 0) {
        return false;
    }
    struct stat open {};
    struct stat named {};
    const QByteArray name = QFile::encodeName(m_path);
    const int looked =
        m_followLinks ? ::stat(name.constData(), &named) : ::lstat(name.constData(), &named);
    return ::fstat(m_fd, &open) == 0 && looked == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

int FileLock::release() {
    return std::exchange(m_fd, -1);
}

void FileLock::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void FileLock::removeAndClose() {
    if (m_fd >= 0 && stillNamed()) {
        static_cast<void>(::unlink(QFile::encodeName(m_path).constData()));
    }
    close();
}

FileLock::State lockOpenFile(int fd, FileLock::Kind kind, bool wait) {
    FileLock lock;
    lock.adopt(fd, QString());
    const FileLock::State state = wait ? lock.lock(kind) : lock.tryLock(kind);
    static_cast<void>(lock.release());
    return state;
}

} // namespace platform::win

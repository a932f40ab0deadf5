#include "platform/win/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/file_lock.h"
#include "platform/win/folder_names.h"
#include "platform/win/site_group.h"

using namespace Qt::StringLiterals;

namespace platform::win {

namespace {

// When this process started, to the clock of the files' times: a temporary file written before
// it cannot be one of its own writes.
const timespec kProcessStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

constexpr int kRandomLength = kTemporaryRandomLength;

// Makes the temporary file ".<name>.fmtmp-XXXXXX" beside the target, exclusively. A new target is
// made with the usual 0666 so that the kernel applies the process's mask and the folder's
// default rights, then opened to the folder's group; a replacement starts owner-only and gets
// the old file's group and mode once made. The file is locked for as long as it is written: the
// lock tells other writers that it is not a leftover.
int createTemporary(const QString& folder, const QString& name, mode_t mode, QString& path) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QString random(kRandomLength, Qt::Uninitialized);
        for (QChar& c : random) {
            c = QLatin1Char(kLetters[QRandomGenerator::global()->bounded(
                static_cast<int>(sizeof kLetters - 1))]);
        }
        path = folder + u"/."_s + name + QLatin1String(kTemporaryMark) + random;
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // A file system without locks still writes: only the cleaning of leftovers needs
            // them, and it leaves alone any file it cannot lock.
            static_cast<void>(lockOpenFile(fd, FileLock::Kind::Exclusive, /*wait=*/false));
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Removes the temporary files of earlier writes of the same target that a killed process left
// beside it: those written before this process started and that no writer holds locked. A live
// writer's file is locked however long its write takes.
void removeLeftovers(const QString& folder, const QString& name, const QString& own) {
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray nameBytes = QFile::encodeName(name);
    const QByteArray ownBytes = QFile::encodeName(own);
    // The folder's names as the request read them: a leftover is older than this process, so it
    // was there at the first look.
    const std::shared_ptr<const FolderNames> names = folderNames(folder);
    for (const QByteArray& entry : *names) {
        if (!isTemporaryNameOf(entry, nameBytes)) {
            continue;
        }
        const QByteArray path = folderBytes + '/' + entry;
        if (path == ownBytes) {
            continue;
        }
        FileLock left;
        if (!left.open(QFile::decodeName(path))) {
            continue;
        }
        // Locked, the file cannot be a live writer's; the same file still bears the name. One
        // whose lock cannot be told is left.
        if (before(left.opened().st_mtim, kProcessStart) &&
            left.tryLock() == FileLock::State::Taken) {
            left.removeAndClose();
        }
    }
}

// Whether the open file `fd` is of the group `gid` already.
bool hasGroup(int fd, gid_t gid) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_gid == gid;
}

} // namespace

bool isTemporaryNameOf(QByteArrayView entry, QByteArrayView name) {
    const qsizetype markLength = static_cast<qsizetype>(sizeof kTemporaryMark - 1);
    const qsizetype prefixLength = 1 + name.size() + markLength;
    if (name.isEmpty() || entry.size() != prefixLength + kTemporaryRandomLength ||
        entry[0] != '.' || entry.sliced(1, name.size()) != name ||
        entry.sliced(1 + name.size(), markLength) != QByteArrayView(kTemporaryMark)) {
        return false;
    }
    const QByteArrayView random = entry.sliced(prefixLength);
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

WholeFile::WholeFile(QString nativePath)
    : WholeFile(std::move(nativePath), Options{}) {}

WholeFile::WholeFile(QString nativePath, Options options)
    : m_path(std::move(nativePath))
    , m_options(options) {}

WholeFile::~WholeFile() {
    cancel();
}

bool WholeFile::fail(int errorNumber, const QString& what) {
    if (!m_failure) {
        m_failure =
            CommitFailure{errorNumber, what.isEmpty() ? qt_error_string(errorNumber) : what};
    }
    cancel();
    return false;
}

bool WholeFile::open() {
    if (m_fd >= 0 || m_failure) {
        return m_fd >= 0;
    }
    // A link is followed: the file it names is replaced and the link stays a link.
    const QFileInfo info(m_path);
    m_target = info.isSymLink() ? info.symLinkTarget() : m_path;
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st {};
    std::optional<struct stat> old;
    if (::stat(target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return fail(EISDIR, {});
        }
        if (m_options.refuseReadOnly && ::access(target.constData(), W_OK) != 0) {
            return fail(errno, {});
        }
        old = st;
    } else if (errno != ENOENT) {
        return fail(errno, {});
    }
    const QFileInfo targetInfo(m_target);
    const QString folder = targetInfo.absolutePath();
    QString temporary;
    const bool ownerOnlyFirst = old.has_value() || m_siteMode.has_value();
    const int fd =
        createTemporary(folder, targetInfo.fileName(), ownerOnlyFirst ? 0600 : 0666, temporary);
    if (fd < 0) {
        return fail(errno, {});
    }
    m_fd = fd;
    m_temporary = temporary;
    if (m_siteMode) {
        struct stat source {};
        mode_t mode = *m_siteMode;
        if (::stat(QFile::encodeName(folder).constData(), &source) != 0 ||
            (::fchown(m_fd, static_cast<uid_t>(-1), source.st_gid) != 0 &&
             !hasGroup(m_fd, source.st_gid))) {
            mode &= ~static_cast<mode_t>(S_IRWXG);
        }
        if (::fchmod(m_fd, mode) != 0) {
            return fail(errno, {});
        }
    } else if (!old) {
        // A new file is for the site's group, as every file the stations share.
        shareWithGroup(m_fd, folder);
    } else if (!keepOwnerAndGroup(m_fd, *old)) {
        // The other users of the site's group would lose the file: it stays as it is.
        const int error = errno;
        return fail(error, groupNotKept(old->st_gid));
    } else if (::fchmod(m_fd, old->st_mode & 07777) != 0) {
        return fail(errno, {});
    }
    removeLeftovers(folder, targetInfo.fileName(), m_temporary);
    return true;
}

bool WholeFile::write(QByteArrayView bytes) {
    if (m_fd < 0) {
        return m_failure ? false : fail(EBADF, u"file not open"_s);
    }
    const char* at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, at, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno, {});
        }
        if (n == 0) {
            return fail(ENOSPC, {});
        }
        at += n;
        left -= n;
    }
    return true;
}

bool WholeFile::commit() {
    if (m_fd < 0) {
        return m_failure ? false : fail(EBADF, u"file not open"_s);
    }
    if (m_options.durable && ::fsync(m_fd) != 0) {
        return fail(errno, {});
    }
    // Some file systems report a failed write only when the file is closed. The lock stays with
    // a second descriptor of the same open file until the rename: until the temporary has the
    // target's name, a sweep of leftovers would take an unlocked one for a killed writer's.
    const int held = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0) {
        return fail(errno, {});
    }
    const int fd = m_fd;
    m_fd = held;
    if (::close(fd) != 0) {
        return fail(errno, {});
    }
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        return fail(errno, {});
    }
    m_temporary.clear();
    m_fd = -1;
    ::close(held);
    return true;
}

void WholeFile::cancel() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

std::optional<CommitFailure> commitWholeFile(const QString& nativePath, QByteArrayView bytes) {
    return commitWholeFile(nativePath, bytes, WholeFile::Options{});
}

std::optional<CommitFailure> commitWholeFile(const QString& nativePath, QByteArrayView bytes,
                                             WholeFile::Options options) {
    WholeFile file(nativePath, options);
    if (file.open() && file.write(bytes) && file.commit()) {
        return std::nullopt;
    }
    return file.failure();
}

} // namespace platform::win

#include "platform/win/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform::win {

namespace {

// The mode a new file gets from the process's mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t newFileMode() {
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return 0666 & ~static_cast<mode_t>(mask);
                }
            }
        }
    }
    return 0644;
}

} // namespace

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
    mode_t mode = 0;
    if (::stat(target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return fail(EISDIR, {});
        }
        if (m_options.refuseReadOnly && ::access(target.constData(), W_OK) != 0) {
            return fail(errno, {});
        }
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(errno, {});
    } else {
        mode = newFileMode();
    }
    const QFileInfo targetInfo(m_target);
    QByteArray pattern = QFile::encodeName(targetInfo.absolutePath() + u"/."_s +
                                           targetInfo.fileName() + u".XXXXXX"_s);
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(errno, {});
    }
    m_fd = fd;
    m_temporary = QFile::decodeName(pattern);
    if (::fchmod(m_fd, mode) != 0) {
        return fail(errno, {});
    }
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
    // Some file systems report a failed write only when the file is closed.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        return fail(errno, {});
    }
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        return fail(errno, {});
    }
    m_temporary.clear();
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

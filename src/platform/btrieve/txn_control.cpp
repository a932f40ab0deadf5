#include "platform/btrieve/txn_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/btrieve/btr_constants.h"

namespace platform::btrieve {

namespace {

// As the record files beside it: for the owner and the stations' group.
constexpr mode_t kControlFileMode = 0660;

QByteArray doneLine(int64_t transaction) {
    return "\ndone " + QByteArray::number(transaction) + "\n";
}

// The folder's entry of a new file is durable too: a decision in a file that a crash of the
// machine unlinked would be lost.
bool syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace

TransactionControl::~TransactionControl() {
    if (m_fd < 0) {
        return;
    }
    if (!m_needed) {
        static_cast<void>(QFile::remove(m_path));
    }
    ::close(m_fd);
}

int16_t TransactionControl::open(const QString& folder) {
    if (m_fd >= 0) {
        return status::Success;
    }
    const QString name = QStringLiteral("~fmtxn-%1-%2.tcf")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::system()->generate64(), 0, 36);
    const QString path = QDir(folder).filePath(name);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, kControlFileMode);
    if (fd < 0) {
        return status::TransactionControlFileIoError;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !syncFolder(folder)) {
        ::close(fd);
        static_cast<void>(QFile::remove(path));
        return status::TransactionControlFileIoError;
    }
    m_fd = fd;
    m_path = path;
    return status::Success;
}

int16_t TransactionControl::append(const QByteArray& line, bool durable) {
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n =
            ::write(m_fd, line.constData() + written, static_cast<size_t>(line.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return status::TransactionControlFileIoError;
        }
        written += n;
    }
    if (!durable) {
        return status::Success;
    }
    return ::fdatasync(m_fd) == 0 ? status::Success : status::TransactionControlFileIoError;
}

int16_t TransactionControl::begin(int64_t transaction, const QStringList& files) {
    m_needed = true;
    QByteArray line = "\nbegin " + QByteArray::number(transaction);
    for (const QString& file : files) {
        line += ' ' + file.toUtf8().toPercentEncoding("/");
    }
    // Only the decision must be on the disk: a transaction not found done is undone, recorded
    // or not. The list of files goes with the decision's write.
    return append(line + '\n', false);
}

int16_t TransactionControl::markDone(int64_t transaction) {
    const off_t before = ::lseek(m_fd, 0, SEEK_END);
    const int16_t result = append(doneLine(transaction), true);
    if (result != status::Success && before >= 0) {
        // Not sure to be on the disk, so not to be read as done later either.
        static_cast<void>(::ftruncate(m_fd, before));
        static_cast<void>(::fdatasync(m_fd));
    }
    return result;
}

void TransactionControl::allSettled() {
    if (!m_leftBehind && m_needed && m_fd >= 0 && ::ftruncate(m_fd, 0) == 0) {
        m_needed = false;
    }
}

TransactionControl::Outcome TransactionControl::outcomeOf(const QString& path,
                                                          int64_t transaction) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Made before any file commits and kept while one may need it: a file that is not
        // there never recorded this transaction as done.
        return errno == ENOENT ? Outcome::NotDone : Outcome::Unreadable;
    }
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const bool running = errno == EWOULDBLOCK;
        ::close(fd);
        return running ? Outcome::OwnerRunning : Outcome::Unreadable;
    }
    QByteArray content = "\n";
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return Outcome::Unreadable;
        }
        if (n == 0) {
            break;
        }
        content.append(chunk, n);
    }
    ::close(fd);
    return content.contains(doneLine(transaction)) ? Outcome::Done : Outcome::NotDone;
}

} // namespace platform::btrieve

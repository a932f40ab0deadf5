#include "common/kept_log_record.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/file_lock.h"

using namespace Qt::StringLiterals;

namespace common {

namespace {

// A record under its final name; it takes that name only once it is locked and holds its count.
const QString kRecordPrefix = u".feedmill-kept-"_s;
const QString kRecordBeingMade = u".feedmill-keeping-"_s;
constexpr int kRecordMaxBytes = 64;

// Whether `path` still names the file open on `fd`.
bool stillNames(int fd, const QString& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

[[nodiscard]] bool writeCounts(int fd, qsizetype lost, qsizetype sent) {
    const QByteArray text = QByteArray::number(static_cast<qlonglong>(lost)) + ' ' +
                            QByteArray::number(static_cast<qlonglong>(sent)) + '\n';
    return ::pwrite(fd, text.constData(), static_cast<size_t>(text.size()), 0) == text.size() &&
           ::ftruncate(fd, text.size()) == 0;
}

} // namespace

KeptLogRecord::~KeptLogRecord() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool KeptLogRecord::set(const QString& folder, qsizetype lost, qsizetype sentToStandardError) {
    if (lost == m_lost && sentToStandardError == m_sent) {
        return true;
    }
    if (lost == 0 && sentToStandardError == 0) {
        remove();
        return true;
    }
    if (m_fd < 0) {
        if (folder.isEmpty()) {
            return false;
        }
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const QString name =
            u"%1-%2%3"_s.arg(::getpid()).arg(now.tv_sec).arg(now.tv_nsec, 9, 10, QChar(u'0'));
        const QString made = QDir(folder).filePath(kRecordBeingMade + name);
        // For the site's group, as the day file: the next start of any station of the group says
        // the lines and removes the record.
        platform::win::FileLock record;
        if (!record.open(made, {.create = true, .groupOf = folder}) || !record.created() ||
            record.readOnly()) {
            return false;
        }
        const QString path = QDir(folder).filePath(kRecordPrefix + name);
        // Without its lock, the record would be taken for an ended process's.
        if (record.tryLock() != platform::win::FileLock::State::Taken ||
            !writeCounts(record.fd(), lost, sentToStandardError) ||
            ::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) !=
                0) {
            record.removeAndClose();
            return false;
        }
        m_fd = record.release();
        m_path = path;
    } else if (!writeCounts(m_fd, lost, sentToStandardError)) {
        return false;
    }
    m_lost = lost;
    m_sent = sentToStandardError;
    return true;
}

void KeptLogRecord::remove() {
    if (m_fd < 0) {
        return;
    }
    // Emptied first: a process that opened the record just before it goes finds nothing to say
    // once the lock is free.
    if (::ftruncate(m_fd, 0) == 0 && stillNames(m_fd, m_path)) {
        ::unlink(QFile::encodeName(m_path).constData());
    }
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_lost = 0;
    m_sent = 0;
}

EndedRunRecords::EndedRunRecords(const QString& folder) {
    const QDir dir(folder);
    const QStringList names = dir.entryList({kRecordPrefix + u'*'},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        platform::win::FileLock record;
        // A lock that is held is a living process's, this one's own included; one that cannot be
        // told is left as if held.
        if (!record.open(path) || record.tryLock() != platform::win::FileLock::State::Taken) {
            continue;
        }
        const int fd = record.release();
        char bytes[kRecordMaxBytes];
        const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
        const QList<QByteArray> words =
            QByteArray(bytes, n > 0 ? n : 0).split('\n').value(0).split(' ');
        bool lostRead = false;
        bool sentRead = false;
        const qlonglong lost = words.value(0).toLongLong(&lostRead);
        const qlonglong sent = words.value(1).toLongLong(&sentRead);
        // An empty record is one whose process was removing it.
        if (n > 0 && (!lostRead || !sentRead || lost < 0 || sent < 0)) {
            // Not a record of ours: left as it is.
            ::close(fd);
            continue;
        }
        m_lost += n > 0 ? lost : 0;
        m_sentToStandardError += n > 0 ? sent : 0;
        m_held.push_back({fd, path});
    }
}

EndedRunRecords::~EndedRunRecords() {
    for (const Held& h : m_held) {
        ::close(h.fd);
    }
}

void EndedRunRecords::remove() {
    for (const Held& h : m_held) {
        if (stillNames(h.fd, h.path)) {
            ::unlink(QFile::encodeName(h.path).constData());
        }
        ::close(h.fd);
    }
    m_held.clear();
    m_lost = 0;
    m_sentToStandardError = 0;
}

} // namespace common

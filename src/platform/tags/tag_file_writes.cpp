#include "platform/tags/tag_file_writes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/controls/control_error.h"

namespace platform::tags {

namespace {

using platform::controls::ControlError;

constexpr int32_t kFileAccessError = 75;
constexpr char kJournalMagic[8] = {'F', 'M', 'T', 'A', 'G', 'J', '1', '\n'};
constexpr qint64 kHeaderSize = 8 + 3 * 8 + 8;
// The random part of a hidden copy's name, as mkostemp makes it.
constexpr qsizetype kRandomPart = 6;

[[noreturn]] void raiseSystem(const QString& path, const char* step, int error) {
    raiseAccess(path, QStringLiteral("%1: %2").arg(QLatin1String(step),
                                                   QString::fromLocal8Bit(std::strerror(error))));
}

void writeAllAt(int fd, const char* data, qint64 size, qint64 offset, const QString& path) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            raiseSystem(path, "cannot write", n < 0 ? errno : ENOSPC);
        }
        data += n;
        size -= n;
        offset += n;
    }
}

// Bytes [offset, offset + size) of a file; fewer at its end.
QByteArray readAt(int fd, qint64 offset, qint64 size) {
    QByteArray out(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, out.data() + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += n;
    }
    out.resize(done);
    return out;
}

class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes and reports the close's own failure (a delayed write error shows there).
    int close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int m_fd;
};

void syncFolderOf(const QByteArray& file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QString::fromLocal8Bit(file)).path());
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
}

QByteArray canonicalOf(const QString& native) {
    return QFile::encodeName(QFileInfo(native).canonicalFilePath());
}

// The name of a file beside `canonical`: "." and its name, then `suffix`.
QByteArray besideName(const QByteArray& canonical, const QByteArray& suffix) {
    const QFileInfo info(QString::fromLocal8Bit(canonical));
    return QFile::encodeName(info.path()) + "/." + QFile::encodeName(info.fileName()) + suffix;
}

QByteArray journalNameOf(const QByteArray& canonical) {
    return besideName(canonical, ".tag-journal");
}

// A new hidden file ".<name>.XXXXXX" beside `canonical`, locked for as long as it is open, so that
// removeStaleCopies never takes it.
int hiddenCopy(const QByteArray& canonical, QByteArray* name) {
    std::string pattern = besideName(canonical, ".XXXXXX").toStdString();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
        ::flock(fd, LOCK_EX);
        *name = QByteArray::fromStdString(pattern);
    }
    return fd;
}

void putU64(QByteArray& out, quint64 v) {
    for (int i = 0; i < 8; ++i) {
        out.append(static_cast<char>(v >> (8 * i)));
    }
}
quint64 getU64(const QByteArray& in, qsizetype at) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    }
    return v;
}

// FNV-1a over the bytes: a record cut short or torn never reads as whole.
quint64 checksum(const char* data, qsizetype size) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (qsizetype i = 0; i < size; ++i) {
        h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ULL;
    }
    return h;
}

struct JournalEntry {
    qint64 offset;
    QByteArray old;
};
struct Journal {
    bool whole = false; // its header reads whole
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    std::vector<JournalEntry> entries; // those that read whole, in order
};

Journal readJournal(const QByteArray& bytes) {
    Journal j;
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kJournalMagic, 8) != 0 ||
        getU64(bytes, kHeaderSize - 8) != checksum(bytes.constData(), kHeaderSize - 8)) {
        return j;
    }
    j.whole = true;
    j.device = getU64(bytes, 8);
    j.inode = getU64(bytes, 16);
    j.size = static_cast<qint64>(getU64(bytes, 24));
    qsizetype at = kHeaderSize;
    while (at + 16 <= bytes.size()) {
        const auto offset = static_cast<qint64>(getU64(bytes, at));
        const auto length = static_cast<qint64>(getU64(bytes, at + 8));
        if (length < 0 || length > bytes.size() - at - 24 || offset < 0 ||
            offset + length > j.size ||
            getU64(bytes, at + 16 + length) != checksum(bytes.constData() + at, 16 + length)) {
            break;
        }
        j.entries.push_back({offset, bytes.mid(at + 16, length)});
        at += 24 + length;
    }
    return j;
}

// Puts the journal's old bytes and size back into the open file, on disk; false on a failure.
bool playBack(int fd, const Journal& j) {
    for (auto it = j.entries.crbegin(); it != j.entries.crend(); ++it) {
        const char* data = it->old.constData();
        qint64 left = it->old.size();
        qint64 at = it->offset;
        while (left > 0) {
            const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(left), at);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            data += n;
            left -= n;
            at += n;
        }
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_size != j.size && ::ftruncate(fd, j.size) != 0)) {
        return false;
    }
    return ::fdatasync(fd) == 0;
}

// When this process started, by the wall clock.
timespec processStart() {
    timespec result{0, 0};
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return result;
    }
    const QByteArray line = stat.readAll();
    // After "pid (name) ": the start time since boot is the 20th field, in clock ticks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (fields.size() < 20 || ticks <= 0) {
        return result;
    }
    const double sinceBoot = fields[19].toDouble() / static_cast<double>(ticks);
    timespec boot{};
    timespec real{};
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    ::clock_gettime(CLOCK_REALTIME, &real);
    const double start = static_cast<double>(real.tv_sec) + real.tv_nsec / 1e9 -
                         (static_cast<double>(boot.tv_sec) + boot.tv_nsec / 1e9 - sinceBoot);
    result.tv_sec = static_cast<time_t>(start);
    result.tv_nsec = static_cast<long>((start - static_cast<double>(result.tv_sec)) * 1e9);
    return result;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The new version of a file, built beside it under a hidden name and renamed over it by commit();
// dropped unless committed.
class BesideFile {
public:
    BesideFile(const QString& native, const QString& path)
        : m_path(path) {
        // Beside the file itself, not beside a link to it.
        m_target = canonicalOf(native);
        m_source.reset(::open(m_target.constData(), O_RDONLY | O_CLOEXEC));
        if (m_source.get() < 0 || ::fstat(m_source.get(), &m_stat) != 0) {
            raiseSystem(path, "cannot open", errno);
        }
        const int fd = hiddenCopy(m_target, &m_tempName);
        if (fd < 0) {
            raiseSystem(path, "cannot create the new file", errno);
        }
        m_temp.reset(fd);
    }
    ~BesideFile() {
        if (!m_tempName.isEmpty()) {
            ::unlink(m_tempName.constData());
        }
    }
    BesideFile(const BesideFile&) = delete;
    BesideFile& operator=(const BesideFile&) = delete;

    const QByteArray& tempName() const { return m_tempName; }
    qint64 sourceSize() const { return m_stat.st_size; }

    void append(const QByteArray& data) {
        writeAllAt(m_temp.get(), data.constData(), data.size(), m_written, m_path);
        m_written += data.size();
    }

    // Bytes [from, to) of the old file, copied by the kernel where it can.
    void appendRange(qint64 from, qint64 to) {
        loff_t in = from;
        loff_t out = m_written;
        while (in < to) {
            const ssize_t n = ::copy_file_range(m_source.get(), &in, m_temp.get(), &out,
                                                static_cast<size_t>(to - in), 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                copyByHand(in, to, out);
                break;
            }
            if (n < 0) {
                raiseSystem(m_path, "cannot write", errno);
            }
            if (n == 0) {
                raiseSystem(m_path, "cannot read", EIO);
            }
        }
        m_written += to - from;
    }

    // Keeps the old file's mode and, where allowed, its owner; puts the new file on disk and
    // renames it over the old one. `pending` is undone in the old file first.
    void commit(InPlaceChange* pending) {
        if (::fchmod(m_temp.get(), m_stat.st_mode & 07777) != 0) {
            raiseSystem(m_path, "cannot keep the mode", errno);
        }
        if (::fchown(m_temp.get(), m_stat.st_uid, m_stat.st_gid) != 0) {
            // Only the owner may be given away; the group is kept when the process belongs to it.
            (void)::fchown(m_temp.get(), static_cast<uid_t>(-1), m_stat.st_gid);
        }
        if (::fsync(m_temp.get()) != 0) {
            raiseSystem(m_path, "cannot sync", errno);
        }
        if (pending != nullptr) {
            pending->undo();
        }
        if (::rename(m_tempName.constData(), m_target.constData()) != 0) {
            raiseSystem(m_path, "cannot replace", errno);
        }
        m_tempName.clear();
        m_temp.close();
        syncFolderOf(m_target);
        if (pending != nullptr) {
            pending->commit();
        }
    }

private:
    void copyByHand(loff_t in, qint64 to, loff_t out) {
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        while (in < to) {
            const ssize_t n =
                ::pread(m_source.get(), buffer.data(),
                        static_cast<size_t>(std::min<qint64>(buffer.size(), to - in)), in);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                raiseSystem(m_path, "cannot read", n < 0 ? errno : EIO);
            }
            writeAllAt(m_temp.get(), buffer.constData(), n, out, m_path);
            in += n;
            out += n;
        }
    }

    QString m_path;
    QByteArray m_target;
    QByteArray m_tempName;
    Fd m_source;
    Fd m_temp;
    struct stat m_stat {};
    qint64 m_written = 0;
};

} // namespace

[[noreturn]] void raiseAccess(const QString& path, const QString& why) {
    throw ControlError(kFileAccessError,
                       QStringLiteral("Path/File access error: %1 (%2)").arg(path, why));
}

// ---- In place, under a journal ---------------------------------------------------------------

InPlaceChange::InPlaceChange(const QString& native, const QString& path)
    : m_native(native)
    , m_path(path)
    , m_target(canonicalOf(native))
    , m_journalName(journalNameOf(m_target)) {
    m_fd = ::open(m_target.constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0 || ::fstat(m_fd, &m_stat) != 0) {
        const int error = errno;
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        raiseSystem(path, "cannot open", error);
    }
}

InPlaceChange::~InPlaceChange() {
    try {
        commit();
    } catch (const ControlError&) {
        // Nobody to tell: the journal stays (or the old bytes are back) for the next open.
        closeJournal();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool InPlaceChange::isOf(const QString& native) const {
    struct stat other {};
    return ::stat(QFile::encodeName(native).constData(), &other) == 0 &&
           other.st_dev == m_stat.st_dev && other.st_ino == m_stat.st_ino;
}

void InPlaceChange::journal(qint64 offset, const QByteArray& old) {
    QByteArray record;
    putU64(record, static_cast<quint64>(offset));
    putU64(record, static_cast<quint64>(old.size()));
    record.append(old);
    putU64(record, checksum(record.constData(), record.size()));
    if (m_journal >= 0) {
        writeAllAt(m_journal, record.constData(), record.size(), m_journalEnd, m_path);
        m_journalEnd += record.size();
        if (::fdatasync(m_journal) != 0) {
            raiseSystem(m_path, "cannot sync the journal", errno);
        }
        return;
    }
    // A new journal is made whole under a hidden name, then given its own name only if no other
    // change of the file holds that name.
    QByteArray header(kJournalMagic, 8);
    putU64(header, static_cast<quint64>(m_stat.st_dev));
    putU64(header, static_cast<quint64>(m_stat.st_ino));
    struct stat now {};
    if (::fstat(m_fd, &now) != 0) {
        raiseSystem(m_path, "cannot read the size", errno);
    }
    putU64(header, static_cast<quint64>(now.st_size));
    putU64(header, checksum(header.constData(), header.size()));
    QByteArray tempName;
    Fd temp(hiddenCopy(m_target, &tempName));
    if (temp.get() < 0) {
        raiseSystem(m_path, "cannot create the journal", errno);
    }
    const QByteArray content = header + record;
    try {
        writeAllAt(temp.get(), content.constData(), content.size(), 0, m_path);
        if (::fdatasync(temp.get()) != 0) {
            raiseSystem(m_path, "cannot sync the journal", errno);
        }
        if (::renameat2(AT_FDCWD, tempName.constData(), AT_FDCWD, m_journalName.constData(),
                        RENAME_NOREPLACE) != 0) {
            raiseSystem(m_path, errno == EEXIST ? "another write is under way" : "cannot journal",
                        errno);
        }
    } catch (const ControlError&) {
        ::unlink(tempName.constData());
        throw;
    }
    syncFolderOf(m_target);
    // Kept open, and so locked, until the change is done.
    m_journal = temp.release();
    m_journalEnd = content.size();
}

void InPlaceChange::write(qint64 offset, const QByteArray& data) {
    struct stat now {};
    if (::fstat(m_fd, &now) != 0) {
        raiseSystem(m_path, "cannot read the size", errno);
    }
    const qint64 size = now.st_size;
    qint64 from = offset;
    QByteArray bytes = data;
    QByteArray old = offset < size
                         ? readAt(m_fd, offset, std::min<qint64>(data.size(), size - offset))
                         : QByteArray();
    if (offset + data.size() <= size) {
        // Only the bytes that differ: a save with no change writes nothing.
        qsizetype first = 0;
        qsizetype last = data.size();
        while (first < last && old[first] == data[first]) {
            ++first;
        }
        while (last > first && old[last - 1] == data[last - 1]) {
            --last;
        }
        if (first == last) {
            return;
        }
        from = offset + first;
        bytes = data.mid(first, last - first);
        old = old.mid(first, last - first);
    }
    journal(from, old);
    // On disk at the commit: until then the journal answers for these bytes.
    try {
        writeAllAt(m_fd, bytes.constData(), bytes.size(), from, m_path);
    } catch (const ControlError&) {
        // The old bytes go back at once; if even that fails the journal stays for the next open.
        try {
            undo();
            commit();
        } catch (const ControlError&) {
            closeJournal();
        }
        throw;
    }
}

void InPlaceChange::undo() {
    if (m_journal < 0) {
        return;
    }
    const Journal j = readJournal(readAt(m_journal, 0, m_journalEnd));
    if (!j.whole || !playBack(m_fd, j)) {
        const int error = errno != 0 ? errno : EIO;
        // Not committed: the journal stays for the next open to try again.
        closeJournal();
        raiseSystem(m_path, "cannot put the old bytes back", error);
    }
}

void InPlaceChange::closeJournal() {
    if (m_journal >= 0) {
        ::close(m_journal);
        m_journal = -1;
    }
}

void InPlaceChange::commit() {
    if (m_journal < 0) {
        return;
    }
    // The change's bytes are on disk before its journal goes; if they cannot be, the old ones go
    // back.
    if (::fdatasync(m_fd) != 0) {
        const int error = errno;
        undo();
        ::unlink(m_journalName.constData());
        closeJournal();
        raiseSystem(m_path, "cannot sync", error);
    }
    ::unlink(m_journalName.constData());
    closeJournal();
}

void recoverInterruptedChange(const QString& native) {
    const QByteArray target = canonicalOf(native);
    if (target.isEmpty()) {
        return;
    }
    const QByteArray name = journalNameOf(target);
    const Fd journal(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (journal.get() < 0 || ::flock(journal.get(), LOCK_EX | LOCK_NB) != 0) {
        return; // none, or a change still under way
    }
    struct stat journalStat {};
    struct stat named {};
    if (::fstat(journal.get(), &journalStat) != 0 || ::stat(name.constData(), &named) != 0 ||
        journalStat.st_ino != named.st_ino) {
        return; // played back by another reader meanwhile
    }
    const Journal j = readJournal(readAt(journal.get(), 0, journalStat.st_size));
    struct stat file {};
    if (::stat(target.constData(), &file) != 0) {
        return;
    }
    // A journal whose header is cut short was never followed by a write (the file is written only
    // once its journal is whole); one of another inode belongs to a file replaced since.
    if (j.whole && static_cast<quint64>(file.st_dev) == j.device &&
        static_cast<quint64>(file.st_ino) == j.inode) {
        const Fd fd(::open(target.constData(), O_RDWR | O_CLOEXEC));
        if (fd.get() < 0 || !playBack(fd.get(), j)) {
            return; // kept for an open that may write the file
        }
    }
    ::unlink(name.constData());
    syncFolderOf(target);
}

void removeStaleCopies(const QString& native) {
    const QFileInfo info(QFileInfo(native).canonicalFilePath());
    if (info.fileName().isEmpty()) {
        return;
    }
    const QString prefix = u'.' + info.fileName() + u'.';
    const timespec started = processStart();
    const QDir folder = info.absoluteDir();
    for (const QString& name :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.size() != prefix.size() + kRandomPart || !name.startsWith(prefix)) {
            continue;
        }
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const Fd copy(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        struct stat st {};
        if (copy.get() < 0 || ::flock(copy.get(), LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(copy.get(), &st) != 0 || !S_ISREG(st.st_mode) || !before(st.st_mtim, started)) {
            continue;
        }
        ::unlink(path.constData());
    }
}

// ---- A new file beside the old one -----------------------------------------------------------

void replaceBeside(const QString& native, const QString& path, const QByteArray& head, qint64 from,
                   qint64 to, const QByteArray& tail, InPlaceChange* pending) {
    BesideFile beside(native, path);
    beside.append(head);
    beside.appendRange(from, to);
    beside.append(tail);
    beside.commit(pending);
}

void replaceByChangedCopy(const QString& native, const QString& path,
                          const std::function<void(const QByteArray&)>& change,
                          InPlaceChange* pending) {
    BesideFile beside(native, path);
    beside.appendRange(0, beside.sourceSize());
    change(beside.tempName());
    beside.commit(pending);
}

} // namespace platform::tags

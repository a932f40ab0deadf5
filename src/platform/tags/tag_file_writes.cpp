#include "platform/tags/tag_file_writes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/controls/control_error.h"
#include "platform/tags/file_io.h"
#include "platform/tags/tag_journal.h"
#include "platform/win/file_lock.h"
#include "platform/win/folder_names.h"
#include "platform/win/site_group.h"
#include "platform/win/whole_file.h"

namespace platform::tags {

namespace {

using io::Fd;
using platform::controls::ControlError;

[[noreturn]] void raiseSystem(const QString& path, const QString& step, int error) {
    raiseRefusal(refusalOfSystemError(error), path,
                 step + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}
[[noreturn]] void raiseSystem(const QString& path, const char* step, int error) {
    raiseSystem(path, QString::fromLatin1(step), error);
}

void writeAllAt(int fd, const char* data, qint64 size, qint64 offset, const QString& path) {
    if (!io::writeAt(fd, data, size, offset)) {
        raiseSystem(path, QStringLiteral("cannot write"), errno);
    }
}

QByteArray canonicalOf(const QString& native) {
    return QFile::encodeName(QFileInfo(native).canonicalFilePath());
}

// A new hidden file ".<name>.fmtmp-XXXXXX" in `folder`, locked for as long as it is open, so that
// no sweep of leftovers takes it.
int temporaryIn(const QByteArray& folder, const QByteArray& name, QByteArray* made) {
    std::string pattern =
        (folder + "/." + name + io::kTemporaryMark + QByteArray(io::kTemporaryRandom, 'X'))
            .toStdString();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(platform::win::lockOpenFile(fd, platform::win::FileLock::Kind::Exclusive,
                                                      /*wait=*/true));
        *made = QByteArray::fromStdString(pattern);
    }
    return fd;
}

// The same beside the file `canonical`.
int hiddenCopy(const QByteArray& canonical, QByteArray* name) {
    const QFileInfo info(QString::fromLocal8Bit(canonical));
    return temporaryIn(QFile::encodeName(info.path()), QFile::encodeName(info.fileName()), name);
}

// Why a new file cannot be made in the folder of `canonical`, in words.
QString noNewFileIn(const QByteArray& canonical, int error) {
    const QString folder = QFileInfo(QString::fromLocal8Bit(canonical)).path();
    if (error == EACCES || error == EPERM || error == EROFS) {
        return QStringLiteral("the folder %1 does not accept new files, and the new version of "
                              "the file is made there before it replaces the old one")
            .arg(folder);
    }
    return QStringLiteral("cannot create a new file in the folder %1").arg(folder);
}

// The new version of a file, built beside it under a hidden name and renamed over it by commit();
// dropped unless committed.
class BesideFile {
public:
    BesideFile(const QString& native, const QString& path, const struct stat& asRead)
        : m_path(path) {
        // Beside the file itself, not beside a link to it.
        m_target = canonicalOf(native);
        m_source.reset(::open(m_target.constData(), O_RDONLY | O_CLOEXEC));
        if (m_source.get() < 0 || ::fstat(m_source.get(), &m_stat) != 0) {
            raiseSystem(path, "cannot open", errno);
        }
        // What is copied is the file the save read, which gave the bytes and ranges to write.
        if (!sameFileUnchanged(m_stat, asRead)) {
            raiseRefusal(SaveRefusal::ChangedMeanwhile, path,
                         QStringLiteral("another program wrote, moved or replaced the file since "
                                        "the save read it; it is left as it is"));
        }
        const int fd = hiddenCopy(m_target, &m_tempName);
        if (fd < 0) {
            const int error = errno;
            const SaveRefusal kind = error == EACCES || error == EPERM || error == EROFS
                                         ? SaveRefusal::FolderNotWritable
                                         : refusalOfSystemError(error);
            raiseRefusal(kind, path,
                         noNewFileIn(m_target, error) + QStringLiteral(": ") +
                             QString::fromLocal8Bit(std::strerror(error)));
        }
        m_temp.reset(fd);
        // The sound's group and mode before its first byte: a copy a kill leaves is open to the
        // users of the site as the sound is, so that any station's reading can sweep it. The
        // other users of the site's group would lose the sound to this user's own group: the save
        // is refused and the sound stays as it is.
        const bool grouped = platform::win::keepOwnerAndGroup(m_temp.get(), m_stat);
        const int error = errno;
        if (!grouped || ::fchmod(m_temp.get(), m_stat.st_mode & 07777) != 0) {
            const int chmodError = errno;
            // Not made whole: no destructor drops it.
            dropTemporary();
            if (!grouped) {
                raiseSystem(m_path, platform::win::groupNotKept(m_stat.st_gid), error);
            }
            raiseSystem(m_path, "cannot keep the mode", chmodError);
        }
    }
    ~BesideFile() { dropTemporary(); }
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
    // renames it over the old one, if the name still holds the file copied. `pending` is rolled
    // back in the old file first, its journal gone: from then on a kill leaves the old file whole,
    // or the new one once renamed, and no journal to a file without a name. `lock` follows the
    // new file.
    void commit(InPlaceChange* pending, SaveLock& lock) {
        if (::fsync(m_temp.get()) != 0) {
            raiseSystem(m_path, "cannot sync", errno);
        }
        reportChangeStep(ChangeStep::CopyWhole);
        // Another program (which takes no lock of ours) may have put another file at the name, or
        // written this one, while it was copied: the copy is then not the file's new version.
        requireTheFileCopied(true);
        if (pending != nullptr) {
            pending->rollBack();
        }
        requireTheFileCopied(false);
        if (::rename(m_tempName.constData(), m_target.constData()) != 0) {
            raiseSystem(m_path, "cannot replace", errno);
        }
        m_tempName.clear();
        // Locked since it was made: the new file is the change's until its end.
        lock.moveTo(m_temp.release());
        reportChangeStep(ChangeStep::CopyRenamed);
        // A save that returned is on the disk: the new name too, not only the new bytes.
        if (!io::syncFolderChecked(
                QFile::encodeName(QFileInfo(QString::fromLocal8Bit(m_target)).path()))) {
            raiseSystem(m_path, "cannot sync the folder", errno);
        }
    }

private:
    void dropTemporary() {
        if (!m_tempName.isEmpty()) {
            ::unlink(m_tempName.constData());
            io::syncFolderOf(m_tempName);
            m_tempName.clear();
        }
    }

    // 75 unless the name still holds the file copied: the same inode and, `asCopied`, the same
    // size and last change (our own undo of `pending` changes the latter).
    void requireTheFileCopied(bool asCopied) const {
        struct stat now {};
        if (::stat(m_target.constData(), &now) != 0) {
            raiseRefusal(SaveRefusal::ChangedMeanwhile, m_path,
                         errno == ENOENT
                             ? QStringLiteral("the file was deleted during the save; the new "
                                              "version is dropped")
                             : QStringLiteral("the file cannot be found again: ") +
                                   QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (now.st_dev != m_stat.st_dev || now.st_ino != m_stat.st_ino) {
            raiseRefusal(SaveRefusal::ChangedMeanwhile, m_path,
                         QStringLiteral("another file took its name during the save; it is left "
                                        "as it is and the new version dropped"));
        }
        if (asCopied && !sameFileUnchanged(now, m_stat)) {
            raiseRefusal(SaveRefusal::ChangedMeanwhile, m_path,
                         QStringLiteral("another program wrote the file during the save; it is "
                                        "left as it is and the new version dropped"));
        }
    }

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

// ---- The lock of a change ---------------------------------------------------------------------

namespace {

// What a waiting save of this thread calls between its tries.
thread_local std::function<void()> t_pump;

} // namespace

SaveLock::SaveLock(const QString& native, const QString& path)
    : m_lock(std::make_unique<platform::win::FileLock>()) {
    using platform::win::FileLock;
    const QString target = QString::fromLocal8Bit(canonicalOf(native));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    const auto waiting = [] {
        if (t_pump) {
            t_pump();
        }
        return true;
    };
    for (;;) {
        // Opened for writing where it may be: a network file system locks only such a file.
        if (!m_lock->open(target, {.create = false,
                                   .groupOf = {},
                                   .forGroup = true,
                                   .mode = platform::win::kSharedFileMode,
                                   .followLinks = true,
                                   .onlyRegular = true})) {
            raiseSystem(path, "cannot open", m_lock->errorNumber());
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        switch (m_lock->lockWithin(std::max(left, std::chrono::milliseconds(0)),
                                   FileLock::Kind::Exclusive, waiting)) {
        case FileLock::State::Taken:
            if (m_lock->stillNamed()) {
                return;
            }
            // Replaced while this waited: the lock is the new file's.
            continue;
        case FileLock::State::NoLocks:
        case FileLock::State::CannotTell:
            // A file system without locks, or one that locks only a file this process may write,
            // which the save then cannot write either: the change goes on as it did before there
            // were locks, and a write refused says so.
            return;
        case FileLock::State::Held:
        case FileLock::State::Stopped:
            raiseRefusal(SaveRefusal::OtherChangeUnderWay, path,
                         QStringLiteral("another change of the file is under way"));
        case FileLock::State::Failed:
            raiseSystem(path, "cannot lock", m_lock->errorNumber());
        }
    }
}

SaveLock::~SaveLock() = default;

bool SaveLock::isOf(const QString& native) const {
    struct stat other {};
    const struct stat& locked = m_lock->opened();
    return ::stat(QFile::encodeName(native).constData(), &other) == 0 &&
           other.st_dev == locked.st_dev && other.st_ino == locked.st_ino;
}

void SaveLock::moveTo(int fd) {
    m_lock->adopt(fd, m_lock->path());
}

SaveLock::WhileWaiting::WhileWaiting(std::function<void()> pump)
    : m_previous(std::exchange(t_pump, std::move(pump))) {}

SaveLock::WhileWaiting::~WhileWaiting() {
    t_pump = std::move(m_previous);
}

// ---- In place, under a journal ---------------------------------------------------------------

InPlaceChange::InPlaceChange(const QString& native, const QString& path, const struct stat* asRead)
    : m_native(native)
    , m_path(path)
    , m_target(canonicalOf(native)) {
    m_fd = ::open(m_target.constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0 || ::fstat(m_fd, &m_stat) != 0) {
        const int error = errno;
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        raiseSystem(path, "cannot open", error);
    }
    m_seen = m_stat;
    if (asRead != nullptr) {
        if (asRead->st_dev != m_stat.st_dev || asRead->st_ino != m_stat.st_ino) {
            ::close(m_fd);
            m_fd = -1;
            raiseRefusal(SaveRefusal::ChangedMeanwhile, path,
                         QStringLiteral("another file took its name since the save read it; it is "
                                        "left as it is"));
        }
        // The first write is checked against the file the save read, not the one opened now.
        m_seen = *asRead;
    }
}

bool InPlaceChange::changedByAnother() const {
    struct stat now {};
    if (::fstat(m_fd, &now) != 0) {
        return false;
    }
    return now.st_size != m_seen.st_size || now.st_ctim.tv_sec != m_seen.st_ctim.tv_sec ||
           now.st_ctim.tv_nsec != m_seen.st_ctim.tv_nsec;
}

void InPlaceChange::requireUnchangedByAnother() {
    if (m_fd < 0) {
        return;
    }
    // The name still holds the file, as a copy save checks before its rename: a sound moved,
    // renamed, deleted or replaced meanwhile is no longer the one the save was asked to write.
    struct stat named {};
    if (::stat(m_target.constData(), &named) != 0 || named.st_dev != m_stat.st_dev ||
        named.st_ino != m_stat.st_ino) {
        refuseAfterAnother(QStringLiteral("the file was moved, renamed, deleted or replaced "
                                          "during the save; this save's own bytes are taken "
                                          "back"));
    }
    if (changedByAnother()) {
        refuseAfterAnother(QStringLiteral("another program wrote the file during the save; what "
                                          "it wrote is left as it is and this save's own bytes "
                                          "are taken back"));
    }
}

void InPlaceChange::refuseAfterAnother(const QString& why) {
    // Another program (which takes no lock of ours) wrote, moved or replaced the file since this
    // change read it: each range of ours that still holds what this change wrote gets its old
    // bytes back; the other program's bytes stay as it left them, the file's size too.
    for (auto it = m_written.crbegin(); it != m_written.crend(); ++it) {
        const qint64 inside = std::min<qint64>(it->old.size(), it->data.size());
        if (io::readAt(m_fd, it->offset, it->data.size()) != it->data) {
            continue;
        }
        if (inside > 0) {
            static_cast<void>(io::writeAt(m_fd, it->old.constData(), inside, it->offset));
        }
        // Bytes this change added after the end go only while they still end the file.
        struct stat now {};
        if (it->data.size() > it->old.size() && ::fstat(m_fd, &now) == 0 &&
            now.st_size == it->offset + it->data.size()) {
            static_cast<void>(::ftruncate(m_fd, it->offset + it->old.size()));
        }
    }
    if (m_journal >= 0) {
        if (::fdatasync(m_fd) == 0) {
            dropJournal();
        } else {
            closeJournal();
        }
    }
    m_ranges.clear();
    m_written.clear();
    raiseRefusal(SaveRefusal::ChangedMeanwhile, m_path, why);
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

void InPlaceChange::journal(qint64 offset, const QByteArray& old, const QByteArray& data) {
    const QByteArray record = journalRecord(offset, old, data);
    if (m_journal >= 0) {
        if (!io::writeAt(m_journal, record.constData(), record.size(), m_journalEnd)) {
            const int error = errno;
            // A record cut short is only ever the last one: nothing of it may stay for a later
            // record to follow.
            static_cast<void>(::ftruncate(m_journal, m_journalEnd));
            raiseSystem(m_path, "cannot write the journal", error);
        }
        m_journalEnd += record.size();
        if (::fdatasync(m_journal) != 0) {
            raiseSystem(m_path, "cannot sync the journal", errno);
        }
        reportChangeStep(ChangeStep::RangeJournalled);
        return;
    }
    // A new journal is made whole under a temporary name, then given its own name only if no
    // other change of the file holds that name.
    struct stat now {};
    if (::fstat(m_fd, &now) != 0) {
        raiseSystem(m_path, "cannot read the size", errno);
    }
    const auto device = static_cast<quint64>(m_stat.st_dev);
    const auto inode = static_cast<quint64>(m_stat.st_ino);
    const QByteArray header = journalHeader(device, inode, now.st_size, m_target);
    // In the site's folder highest above the sound that takes one, where every station of the
    // site that reads it finds it, wherever in that folder's file system and drive it is moved;
    // in the user's own folder when none takes a new file, or when the sound has other names,
    // maybe in other folders, which find it only there.
    QString folder;
    QByteArray tempName;
    Fd temp;
    if (m_stat.st_nlink <= 1) {
        for (const QString& candidate : siteJournalFoldersOf(QString::fromLocal8Bit(m_target))) {
            if (platform::win::makeSiteFolder(candidate)) {
                temp.reset(temporaryIn(QFile::encodeName(candidate), QByteArray::number(inode, 16),
                                       &tempName));
                if (temp.get() >= 0) {
                    folder = candidate;
                    break;
                }
            }
        }
    }
    if (temp.get() >= 0) {
        m_journalName =
            QFile::encodeName(folder) + '/' + QByteArray::number(inode, 16) + ".tag-journal";
        // Open to whoever may write the sound, so that any station of the site can put it back.
        static_cast<void>(::fchown(temp.get(), static_cast<uid_t>(-1), m_stat.st_gid));
        if (::fchmod(temp.get(), (m_stat.st_mode & 0666) | 0600) != 0) {
            const int error = errno;
            ::unlink(tempName.constData());
            raiseSystem(m_path, "cannot open the journal to the site", error);
        }
    } else {
        folder = journalFolder();
        m_journalName = journalPathOf(device, inode);
        if (!QDir().mkpath(folder)) {
            raiseSystem(m_path,
                        QStringLiteral("cannot create the folder of the journals ") + folder,
                        errno != 0 ? errno : EACCES);
        }
        temp.reset(temporaryIn(
            QFile::encodeName(folder),
            QFileInfo(QString::fromLocal8Bit(m_journalName)).completeBaseName().toLocal8Bit(),
            &tempName));
        if (temp.get() < 0) {
            raiseSystem(m_path, QStringLiteral("cannot create the journal in ") + folder, errno);
        }
    }
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray content = header + record;
    try {
        writeAllAt(temp.get(), content.constData(), content.size(), 0, m_path);
        if (::fdatasync(temp.get()) != 0) {
            raiseSystem(m_path, "cannot sync the journal", errno);
        }
        if (::renameat2(AT_FDCWD, tempName.constData(), AT_FDCWD, m_journalName.constData(),
                        RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) {
                raiseRefusal(SaveRefusal::OtherChangeUnderWay, m_path,
                             QStringLiteral("another change of the file is under way or waits "
                                            "to be undone: ") +
                                 QString::fromLocal8Bit(std::strerror(EEXIST)));
            }
            raiseSystem(m_path,
                        errno == EEXIST ? "another change of the file is under way or waits to be "
                                          "undone"
                                        : "cannot journal",
                        errno);
        }
    } catch (const ControlError&) {
        ::unlink(tempName.constData());
        throw;
    }
    io::syncFolder(folderName);
    if (!m_journalName.startsWith(QFile::encodeName(journalFolder()))) {
        m_note = noteJournalBeside(device, inode, m_target, m_journalName);
    }
    // Kept open, and so locked, until the change is done.
    m_journal = temp.release();
    m_journalEnd = content.size();
    reportChangeStep(ChangeStep::JournalNamed);
}

void InPlaceChange::write(qint64 offset, const QByteArray& data) {
    requireUnchangedByAnother();
    struct stat now {};
    if (::fstat(m_fd, &now) != 0) {
        raiseSystem(m_path, "cannot read the size", errno);
    }
    const qint64 size = now.st_size;
    if (offset > size) {
        raiseAccess(m_path, QStringLiteral("a write past the end of the file"));
    }
    qint64 from = offset;
    QByteArray bytes = data;
    QByteArray old = offset < size
                         ? io::readAt(m_fd, offset, std::min<qint64>(data.size(), size - offset))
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
    // A byte changed twice in one change would leave the journal no single old or new value to
    // check it against.
    for (const auto& [start, end] : m_ranges) {
        if (from < end && start < from + bytes.size()) {
            raiseAccess(m_path, QStringLiteral("two writes of the same bytes in one change"));
        }
    }
    journal(from, old, bytes);
    // Making the journal takes time (the old bytes of a large cover synced): another program may
    // have written, moved or replaced the file meanwhile. Checked again now that the record is on
    // disk, just before the first byte, against the file as this change last saw it.
    requireUnchangedByAnother();
    m_ranges.emplace_back(from, from + bytes.size());
    m_written.push_back({from, old, bytes});
    // On disk at the commit: until then the journal answers for these bytes.
    try {
        writeAllAt(m_fd, bytes.constData(), bytes.size(), from, m_path);
    } catch (const ControlError&) {
        // The old bytes go back at once; if even that fails the journal stays for the next open.
        // What the failed write left is this change's own, which the journal answers for whole.
        static_cast<void>(::fstat(m_fd, &m_seen));
        try {
            rollBack();
        } catch (const ControlError&) {
            closeJournal();
        }
        throw;
    }
    static_cast<void>(::fstat(m_fd, &m_seen));
    reportChangeStep(ChangeStep::RangeWritten);
}

void InPlaceChange::undo() {
    if (m_journal < 0) {
        return;
    }
    // Only this change's own bytes go back over a file another program wrote meanwhile.
    requireUnchangedByAnother();
    errno = 0;
    if (!playJournalBack(m_fd, io::readAt(m_journal, 0, m_journalEnd))) {
        const int error = errno != 0 ? errno : EIO;
        // Not committed: the journal stays for the next open to try again.
        closeJournal();
        raiseSystem(m_path, "cannot put the old bytes back", error);
    }
}

void InPlaceChange::rollBack() {
    undo();
    commit();
}

void InPlaceChange::dropJournal() {
    // Its removal on disk before the save returns: a journal that a power cut brings back would
    // put the old bytes over the finished save.
    ::unlink(m_journalName.constData());
    io::syncFolderOf(m_journalName);
    if (!m_note.isEmpty()) {
        ::unlink(m_note.constData());
        io::syncFolderOf(m_note);
        m_note.clear();
    }
    closeJournal();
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
        dropJournal();
        raiseSystem(m_path, "cannot sync", error);
    }
    reportChangeStep(ChangeStep::ChangeSynced);
    dropJournal();
    m_ranges.clear();
    m_written.clear();
}

void recoverInterruptedChange(const QString& native, const QString& path, RecoveryLock lock) {
    const SettledChange settled = settleInterruptedChange(native, lock != RecoveryLock::ForReading);
    if (settled.outcome != SettledChange::Outcome::Pending) {
        return;
    }
    if (!settled.underWay) {
        // A torn tag that stays is nobody's to read or write.
        raiseRefusal(SaveRefusal::TornTag, path, QStringLiteral("its tag is torn: ") + settled.why);
    }
    // A journal held while this save holds the sound's lock is another process's put-back or
    // change: the save is refused whole rather than made over it. The save's own open change
    // holds its own journal.
    if (lock == RecoveryLock::SaveLockHeld) {
        raiseRefusal(SaveRefusal::OtherChangeUnderWay, path,
                     QStringLiteral("another change of the file is under way: ") + settled.why);
    }
}

void removeStaleCopies(const QString& native) {
    const QFileInfo info(QFileInfo(native).canonicalFilePath());
    struct stat st {};
    if (info.fileName().isEmpty() ||
        ::stat(QFile::encodeName(info.filePath()).constData(), &st) != 0) {
        return;
    }
    // The journals of the file that killed saves were still making in the site's folders.
    const QByteArray stem = QByteArray::number(static_cast<quint64>(st.st_ino), 16);
    for (const QString& journals : siteJournalFoldersOf(info.filePath())) {
        if (QFileInfo(journals).isDir()) {
            static_cast<void>(removeLeftoverTemporaries(journals, stem));
        }
    }
}

// ---- A new file beside the old one -----------------------------------------------------------

void replaceBeside(const QString& native, const QString& path, const struct stat& asRead,
                   const QByteArray& head, qint64 from, qint64 to, const QByteArray& tail,
                   InPlaceChange* pending, SaveLock& lock) {
    BesideFile beside(native, path, asRead);
    beside.append(head);
    reportChangeStep(ChangeStep::CopyBegun);
    beside.appendRange(from, to);
    beside.append(tail);
    beside.commit(pending, lock);
}

void replaceByChangedCopy(const QString& native, const QString& path, const struct stat& asRead,
                          const std::function<void(const QByteArray&)>& change,
                          InPlaceChange* pending, SaveLock& lock) {
    BesideFile beside(native, path, asRead);
    beside.appendRange(0, beside.sourceSize());
    change(beside.tempName());
    beside.commit(pending, lock);
}

bool sameFileUnchanged(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

namespace {
bool t_savesInPlace = false;
} // namespace

void setSavesInPlace(bool inPlace) {
    t_savesInPlace = inPlace;
}

bool savesBeside(const QString& native) {
    if (t_savesInPlace) {
        return false;
    }
    // A sound of several names (links) keeps them all: a new file would take only one.
    struct stat st {};
    if (::stat(QFile::encodeName(native).constData(), &st) != 0 || st.st_nlink > 1) {
        return false;
    }
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFileInfo(native).canonicalFilePath()).path());
    // As this process's own rights, those it creates the new file with, give it.
    return !folder.isEmpty() &&
           ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace platform::tags

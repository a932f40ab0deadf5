#include "platform/btrieve/txn_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <map>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/btrieve/btr_constants.h"
#include "platform/btrieve/control_file_failure.h"
#include "platform/win/file_lock.h"

namespace platform::btrieve {

namespace {

using platform::win::FileLock;

// As the record files beside it: for the owner and the stations' group, whatever the mask.
constexpr mode_t kControlFileMode = kSiteFileMode;

// A station reads another's control file where its name leads, a link included.
FileLock::OpenOptions readerOptions() {
    FileLock::OpenOptions options;
    options.followLinks = true;
    return options;
}

ControlFileFailure lastFailure = ControlFileFailure::Written;
UnreadableControlFile lastUnreadable;

// Status 38 for a control file that could not be written or read: the report says which.
int16_t failed(ControlFileFailure how) {
    lastFailure = how;
    return status::TransactionControlFileIoError;
}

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

// An answer that the file at `path` could not be read, which the engine gives as status 38;
// the report names the file and its owner, whose station's start frees it.
template <typename Answer> Answer unreadable(const QString& path, Answer answer) {
    lastFailure = ControlFileFailure::Read;
    const QFileInfo info(path);
    lastUnreadable.path = info.absoluteFilePath();
    lastUnreadable.owner = info.owner();
    if (lastUnreadable.owner.isEmpty()) {
        lastUnreadable.owner = QString::number(info.ownerId());
    }
    return answer;
}

// The whole content of an open file, or nothing when it cannot be read.
std::optional<QByteArray> readAll(int fd) {
    QByteArray content;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            return content;
        }
        content.append(chunk, n);
    }
}

// Whether a control file's content still decides for a record file: some transaction it says
// done may still have before-images in one of the files that it wrote.
bool stillDecides(const QByteArray& content, const QDir& folder,
                  const TransactionControl::KeepsImages& keeps) {
    std::map<int64_t, QStringList> written;
    QList<int64_t> done;
    QList<QByteArray> lines = content.split('\n');
    // A line counts once whole, as for the decision itself: the last one may have been cut.
    lines.removeLast();
    for (const QByteArray& line : std::as_const(lines)) {
        const QList<QByteArray> words = line.split(' ');
        bool ok = false;
        const int64_t transaction = words.size() >= 2 ? words[1].toLongLong(&ok) : 0;
        if (!ok) {
            continue;
        }
        if (words[0] == "begin") {
            QStringList& files = written[transaction];
            for (qsizetype w = 2; w < words.size(); ++w) {
                files.append(folder.absoluteFilePath(
                    QString::fromUtf8(QByteArray::fromPercentEncoding(words[w]))));
            }
        } else if (words[0] == "done" && words.size() == 2) {
            done.append(transaction);
        }
    }
    for (const int64_t transaction : std::as_const(done)) {
        const auto files = written.find(transaction);
        if (files == written.end()) {
            // Which files it wrote is not known: any of them may keep its images.
            return true;
        }
        for (const QString& file : std::as_const(files->second)) {
            if (keeps(file, transaction)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

ControlFileFailure lastControlFileFailure() {
    return lastFailure;
}

UnreadableControlFile lastUnreadableControlFile() {
    return lastUnreadable;
}

TransactionControl::~TransactionControl() {
    if (m_fd < 0) {
        return;
    }
    if (!m_needed) {
        static_cast<void>(QFile::remove(m_path));
    }
    ::close(m_fd);
}

int16_t TransactionControl::open(const QString& folder, const QString& guarded) {
    if (m_fd >= 0) {
        return status::Success;
    }
    // Another process removes a control file that it can lock, as one whose owner ended: a new
    // file that it locked or removed before this process locked it is given up for another.
    constexpr int kAttempts = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString name = QStringLiteral("~fmtxn-%1-%2.tcf")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::system()->generate64(), 0, 36);
        const QString path = QDir(folder).filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC,
                              kControlFileMode);
        if (fd < 0) {
            return failed(ControlFileFailure::Written);
        }
        // The group of the record file it guards, whatever this process's own group and the
        // folder's: a station of another user of that group must read it to put back what this
        // process may leave half done. A process that may not give it that group goes on with
        // its own: should it end half done, the station that cannot read the file says whose
        // it is.
        struct stat record {};
        if (::stat(QFile::encodeName(guarded).constData(), &record) == 0) {
            static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), record.st_gid));
        }
        // Not narrowed by this process's mask.
        if (::fchmod(fd, kControlFileMode) != 0) {
            ::close(fd);
            static_cast<void>(::unlink(encoded.constData()));
            return failed(ControlFileFailure::Written);
        }
        if (const FileLock::State state =
                platform::win::lockOpenFile(fd, FileLock::Kind::Exclusive, /*wait=*/false);
            state != FileLock::State::Taken) {
            const bool taken = state == FileLock::State::Held;
            ::close(fd);
            static_cast<void>(::unlink(encoded.constData()));
            if (taken) {
                continue;
            }
            return failed(ControlFileFailure::Written);
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || ::stat(encoded.constData(), &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        if (!syncFolder(folder)) {
            ::close(fd);
            static_cast<void>(QFile::remove(path));
            return failed(ControlFileFailure::Written);
        }
        m_fd = fd;
        m_path = path;
        return status::Success;
    }
    return failed(ControlFileFailure::Written);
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
            return failed(ControlFileFailure::Written);
        }
        written += n;
    }
    if (!durable) {
        return status::Success;
    }
    return ::fdatasync(m_fd) == 0 ? status::Success : failed(ControlFileFailure::Written);
}

int16_t TransactionControl::begin(int64_t transaction, const QStringList& files) {
    m_needed = true;
    QByteArray line = "\nbegin " + QByteArray::number(transaction);
    // Named from the control file's folder, as every station reaches both the same way.
    const QDir folder = QFileInfo(m_path).absoluteDir();
    for (const QString& file : files) {
        line += ' ' + folder.relativeFilePath(file).toUtf8().toPercentEncoding("/");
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
    FileLock control;
    if (!control.open(path, readerOptions())) {
        // Made before any file commits and kept while one may need it: a file that is not
        // there never recorded this transaction as done.
        return control.errorNumber() == ENOENT ? Outcome::NotDone
                                               : unreadable(path, Outcome::Unreadable);
    }
    if (const FileLock::State state = control.tryLock(FileLock::Kind::Shared);
        state != FileLock::State::Taken) {
        return state == FileLock::State::Held ? Outcome::OwnerRunning
                                              : unreadable(path, Outcome::Unreadable);
    }
    const std::optional<QByteArray> content = readAll(control.fd());
    control.close();
    if (!content) {
        return unreadable(path, Outcome::Unreadable);
    }
    // A leading line end, so that the first line matches as a whole line too.
    return (QByteArray("\n") + *content).contains(doneLine(transaction)) ? Outcome::Done
                                                                         : Outcome::NotDone;
}

TransactionControl::Decision TransactionControl::decisionOf(const QString& path,
                                                            int64_t transaction) {
    FileLock control;
    if (!control.open(path, readerOptions())) {
        return control.errorNumber() == ENOENT ? Decision::Abandoned
                                               : unreadable(path, Decision::Unreadable);
    }
    const FileLock::State state = control.tryLock(FileLock::Kind::Shared);
    const bool running = state == FileLock::State::Held;
    if (state != FileLock::State::Taken && !running) {
        return unreadable(path, Decision::Unreadable);
    }
    // The owner appends whole lines: a done line being written is not whole yet and reads as
    // undecided. One whose write then failed is taken back by a running owner, which then puts
    // the records back itself.
    const std::optional<QByteArray> content = readAll(control.fd());
    control.close();
    if (!content) {
        return unreadable(path, Decision::Unreadable);
    }
    if ((QByteArray("\n") + *content).contains(doneLine(transaction))) {
        return Decision::Done;
    }
    return running ? Decision::Undecided : Decision::Abandoned;
}

void TransactionControl::removeIfUnneeded(const QString& path, const KeepsImages& keeps) {
    FileLock control;
    // A link at its name is not followed.
    if (!control.open(path)) {
        return;
    }
    // Shared, as a reader takes it: only a running owner holds the file locked.
    if (control.tryLock(FileLock::Kind::Shared) == FileLock::State::Taken) {
        const std::optional<QByteArray> content = readAll(control.fd());
        // Still the file of that name: one removed and made again by another process stays.
        if (content && !stillDecides(*content, QFileInfo(path).absoluteDir(), keeps) &&
            control.stillNamed()) {
            static_cast<void>(::unlink(QFile::encodeName(path).constData()));
        }
    }
}

void TransactionControl::removeUnneededIn(const QString& folder, const KeepsImages& keeps) {
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = ::opendir(encoded.constData());
    if (dir == nullptr) {
        return;
    }
    QStringList found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith("~fmtxn-") && name.endsWith(".tcf")) {
            found.append(QFile::decodeName(encoded + '/' + name));
        }
    }
    ::closedir(dir);
    for (const QString& path : std::as_const(found)) {
        removeIfUnneeded(path, keeps);
    }
}

} // namespace platform::btrieve

#include "platform/tags/tag_journal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/tags/file_io.h"

namespace platform::tags {

namespace {

using io::Fd;
using io::getU64;
using io::putU64;

// The mark of this journal format, and of the older one that kept no checksums of the new bytes.
constexpr char kMagic[8] = {'F', 'M', 'T', 'A', 'G', 'J', '2', '\n'};
constexpr char kOlderMagic[8] = {'F', 'M', 'T', 'A', 'G', 'J', '1', '\n'};
constexpr char kSuffix[] = ".tag-journal";
// The new bytes are checked block by block, each block aligned in the file: a write cut short
// by a kill stops at a page boundary, one cut by a power loss at a sector boundary, so every
// block of a torn range holds its old bytes or its new ones.
constexpr qint64 kBlock = 512;

std::function<void(ChangeStep)>& watcher() {
    static std::function<void(ChangeStep)> w;
    return w;
}
std::function<void(const SettledChange&)>& reporter() {
    static std::function<void(const SettledChange&)> r;
    return r;
}

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Entry {
    qint64 offset = 0;
    QByteArray old;            // the bytes the range held
    QByteArray added;          // bytes the change added after the file's end
    std::vector<quint64> sums; // of the new bytes of [offset, offset + old.size()), per block
};

struct Journal {
    bool whole = false; // its header reads whole
    bool older = false; // the older format
    quint64 device = 0, inode = 0;
    qint64 size = 0; // the file's size before the change
    QByteArray path;
    std::vector<Entry> entries; // those that read whole, in order
};

qint64 blockCount(qint64 offset, qint64 length) {
    return length <= 0 ? 0 : (offset + length - 1) / kBlock - offset / kBlock + 1;
}

// Block `k` of the range [offset, offset + length): its start and end in the file.
std::pair<qint64, qint64> blockOf(qint64 offset, qint64 length, qint64 k) {
    const qint64 start = (offset / kBlock + k) * kBlock;
    return {std::max(start, offset), std::min(start + kBlock, offset + length)};
}

Journal readJournal(const QByteArray& bytes) {
    Journal j;
    if (bytes.size() >= 8 && std::memcmp(bytes.constData(), kOlderMagic, 8) == 0) {
        j.older = true;
        return j;
    }
    constexpr qsizetype kFixed = 8 + 4 * 8;
    if (bytes.size() < kFixed + 8 || std::memcmp(bytes.constData(), kMagic, 8) != 0) {
        return j;
    }
    const auto pathLength = static_cast<qint64>(getU64(bytes, kFixed - 8));
    if (pathLength < 0 || pathLength > bytes.size() - kFixed - 8) {
        return j;
    }
    const qsizetype headerEnd = kFixed + pathLength;
    if (getU64(bytes, headerEnd) != io::checksum(bytes.constData(), headerEnd)) {
        return j;
    }
    j.whole = true;
    j.device = getU64(bytes, 8);
    j.inode = getU64(bytes, 16);
    j.size = static_cast<qint64>(getU64(bytes, 24));
    j.path = bytes.mid(kFixed, pathLength);
    qsizetype at = headerEnd + 8;
    while (at + 24 <= bytes.size()) {
        Entry e;
        e.offset = static_cast<qint64>(getU64(bytes, at));
        const auto oldLength = static_cast<qint64>(getU64(bytes, at + 8));
        const auto newLength = static_cast<qint64>(getU64(bytes, at + 16));
        const qint64 left = bytes.size() - at - 24;
        if (e.offset < 0 || oldLength < 0 || newLength < oldLength || newLength > left) {
            break;
        }
        const qint64 sums = blockCount(e.offset, oldLength);
        const qint64 length = 24 + newLength + 8 * sums;
        if (sums > left || length + 8 > bytes.size() - at ||
            getU64(bytes, at + length) != io::checksum(bytes.constData() + at, length)) {
            break;
        }
        e.old = bytes.mid(at + 24, oldLength);
        e.added = bytes.mid(at + 24 + oldLength, newLength - oldLength);
        for (qint64 k = 0; k < sums; ++k) {
            e.sums.push_back(getU64(bytes, at + 24 + newLength + 8 * k));
        }
        j.entries.push_back(std::move(e));
        at += length + 8;
    }
    return j;
}

// Why the open file does not hold exactly the journal's interrupted change; empty when it does.
// `none` tells whether it holds none of it (the old bytes everywhere, the old size).
QString whyNotHeld(int fd, const Journal& j, bool* none) {
    *none = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return QStringLiteral("cannot read the file: ") + errorText(errno);
    }
    if (static_cast<quint64>(st.st_dev) != j.device || static_cast<quint64>(st.st_ino) != j.inode) {
        return QStringLiteral("the journal is another file's");
    }
    // Bytes added after the end, in order: a change adds them only at the end.
    QByteArray added;
    for (const Entry& e : j.entries) {
        if (!e.added.isEmpty()) {
            if (e.offset + e.old.size() != j.size + added.size()) {
                return QStringLiteral("the journal does not read as one change");
            }
            added += e.added;
        }
    }
    const qint64 size = st.st_size;
    if (size < j.size) {
        return QStringLiteral("the file is shorter than before the change (%1 bytes, was %2)")
            .arg(size)
            .arg(j.size);
    }
    if (size > j.size + added.size()) {
        return QStringLiteral("the file is longer than the change made it (%1 bytes, at most %2)")
            .arg(size)
            .arg(j.size + added.size());
    }
    if (size > j.size) {
        *none = false;
        if (io::readAt(fd, j.size, size - j.size) != added.left(size - j.size)) {
            return QStringLiteral("the bytes after the old end are not the change's");
        }
    }
    for (const Entry& e : j.entries) {
        for (qint64 k = 0; k < static_cast<qint64>(e.sums.size()); ++k) {
            const auto [from, to] = blockOf(e.offset, e.old.size(), k);
            const QByteArray now = io::readAt(fd, from, to - from);
            if (now == e.old.mid(from - e.offset, to - from)) {
                continue;
            }
            if (io::checksum(now.constData(), now.size()) != e.sums[static_cast<size_t>(k)]) {
                return QStringLiteral("the bytes at %1 are neither the old nor the new ones")
                    .arg(from);
            }
            *none = false;
        }
    }
    return {};
}

bool playBack(int fd, const Journal& j) {
    for (auto it = j.entries.crbegin(); it != j.entries.crend(); ++it) {
        if (!io::writeAt(fd, it->old.constData(), it->old.size(), it->offset)) {
            return false;
        }
        reportChangeStep(ChangeStep::RangePutBack);
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_size != j.size && ::ftruncate(fd, j.size) != 0)) {
        return false;
    }
    reportChangeStep(ChangeStep::SizePutBack);
    if (::fdatasync(fd) != 0) {
        return false;
    }
    reportChangeStep(ChangeStep::PlaybackSynced);
    return true;
}

// Moves the journal out of the way, kept for whoever wants its old bytes; its new name, or empty
// when it could not be moved.
QString setAside(const QByteArray& journal, const QString& folder, const QString& stem) {
    if (!QDir().mkpath(folder)) {
        return {};
    }
    const QString when =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 100; ++n) {
        const QString name = folder + u'/' + stem + u'-' + when +
                             (n > 1 ? u'-' + QString::number(n) : QString()) +
                             QLatin1String(kSuffix);
        if (::renameat2(AT_FDCWD, journal.constData(), AT_FDCWD,
                        QFile::encodeName(name).constData(), RENAME_NOREPLACE) == 0) {
            io::syncFolder(QFile::encodeName(folder));
            return name;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

void tell(const SettledChange& settled) {
    if (settled.outcome != SettledChange::Outcome::Nothing && !settled.underWay && reporter()) {
        reporter()(settled);
    }
}

// The older version's journal beside the file, if one waits there.
SettledChange settleOlderJournal(const QString& native) {
    SettledChange r;
    r.file = native;
    const QFileInfo info(QFileInfo(native).canonicalFilePath());
    if (info.fileName().isEmpty()) {
        return r;
    }
    const QString beside =
        info.path() + QStringLiteral("/.") + info.fileName() + QLatin1String(kSuffix);
    const QByteArray name = QFile::encodeName(beside);
    const Fd journal(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (journal.get() < 0) {
        return r;
    }
    r.journal = beside;
    if (::flock(journal.get(), LOCK_EX | LOCK_NB) != 0) {
        r.outcome = SettledChange::Outcome::Pending;
        r.why = QStringLiteral("a change of the file is under way");
        r.underWay = true;
        return r;
    }
    const QString moved = setAside(
        name, info.path(), QStringLiteral(".") + info.fileName() + QStringLiteral(".set-aside"));
    if (moved.isEmpty()) {
        r.outcome = SettledChange::Outcome::Pending;
        r.why = QStringLiteral("an older version's journal that cannot be set aside: ") +
                errorText(errno);
        return r;
    }
    r.outcome = SettledChange::Outcome::SetAside;
    r.journal = moved;
    r.why = QStringLiteral("an older version's journal, which cannot show that the file still "
                           "holds its change");
    return r;
}

SettledChange settleJournalOf(const QString& native) {
    SettledChange r;
    r.file = native;
    const QByteArray target = QFile::encodeName(native);
    // Opened for reading only: a file without a journal is not so much as opened for writing.
    const Fd file(::open(target.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return r;
    }
    const QByteArray name =
        journalPathOf(static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino));
    const Fd journal(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (journal.get() < 0) {
        return r;
    }
    r.journal = QString::fromLocal8Bit(name);
    if (::flock(journal.get(), LOCK_EX | LOCK_NB) != 0) {
        r.outcome = SettledChange::Outcome::Pending;
        r.why = QStringLiteral("a change of the file is under way");
        r.underWay = true;
        return r;
    }
    struct stat journalStat {};
    struct stat named {};
    if (::fstat(journal.get(), &journalStat) != 0 || ::stat(name.constData(), &named) != 0 ||
        journalStat.st_ino != named.st_ino) {
        // Settled by another reader meanwhile.
        r.journal.clear();
        return r;
    }
    const Journal j = readJournal(io::readAt(journal.get(), 0, journalStat.st_size));
    bool none = true;
    QString why =
        j.whole ? whyNotHeld(file.get(), j, &none) : QStringLiteral("the journal cannot be read");
    if (why.isEmpty() && !none) {
        reportChangeStep(ChangeStep::PlaybackChecked);
        const Fd writable(::open(target.constData(), O_RDWR | O_CLOEXEC));
        struct stat same {};
        if (writable.get() < 0 || ::fstat(writable.get(), &same) != 0 || same.st_dev != st.st_dev ||
            same.st_ino != st.st_ino) {
            r.outcome = SettledChange::Outcome::Pending;
            r.why = QStringLiteral("the file cannot be written to undo the change: ") +
                    errorText(writable.get() < 0 ? errno : ESTALE);
            return r;
        }
        if (!playBack(writable.get(), j)) {
            r.outcome = SettledChange::Outcome::Pending;
            r.why = QStringLiteral("the old bytes cannot be put back: ") + errorText(errno);
            return r;
        }
    }
    if (why.isEmpty()) {
        ::unlink(name.constData());
        io::syncFolderOf(name);
        r.outcome = SettledChange::Outcome::Undone;
        return r;
    }
    const QString moved = setAside(name, journalFolder() + QStringLiteral("/set-aside"),
                                   QFileInfo(r.journal).completeBaseName().section(u'.', 0, 0));
    if (moved.isEmpty()) {
        r.outcome = SettledChange::Outcome::Pending;
        r.why = why + QStringLiteral("; the journal cannot be set aside: ") + errorText(errno);
        return r;
    }
    r.outcome = SettledChange::Outcome::SetAside;
    r.journal = moved;
    r.why = why;
    return r;
}

} // namespace

QString journalFolder() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return data + QStringLiteral("/feedmill/tag-journals");
}

void setChangeStepWatcher(std::function<void(ChangeStep)> w) {
    watcher() = std::move(w);
}

void reportChangeStep(ChangeStep step) {
    if (watcher()) {
        watcher()(step);
    }
}

void setSettledChangeReporter(std::function<void(const SettledChange&)> r) {
    reporter() = std::move(r);
}

QByteArray journalPathOf(quint64 device, quint64 inode) {
    return QFile::encodeName(journalFolder()) + '/' + QByteArray::number(device, 16) + '-' +
           QByteArray::number(inode, 16) + kSuffix;
}

QByteArray journalHeader(quint64 device, quint64 inode, qint64 size, const QByteArray& path) {
    QByteArray header(kMagic, 8);
    putU64(header, device);
    putU64(header, inode);
    putU64(header, static_cast<quint64>(size));
    putU64(header, static_cast<quint64>(path.size()));
    header.append(path);
    putU64(header, io::checksum(header.constData(), header.size()));
    return header;
}

QByteArray journalRecord(qint64 offset, const QByteArray& old, const QByteArray& data) {
    QByteArray record;
    putU64(record, static_cast<quint64>(offset));
    putU64(record, static_cast<quint64>(old.size()));
    putU64(record, static_cast<quint64>(data.size()));
    record.append(old);
    record.append(data.mid(old.size()));
    const qint64 sums = blockCount(offset, old.size());
    for (qint64 k = 0; k < sums; ++k) {
        const auto [from, to] = blockOf(offset, old.size(), k);
        putU64(record, io::checksum(data.constData() + (from - offset), to - from));
    }
    putU64(record, io::checksum(record.constData(), record.size()));
    return record;
}

bool playJournalBack(int fd, const QByteArray& bytes) {
    const Journal j = readJournal(bytes);
    return j.whole && playBack(fd, j);
}

SettledChange settleInterruptedChange(const QString& native) {
    const SettledChange older = settleOlderJournal(native);
    tell(older);
    SettledChange settled = settleJournalOf(native);
    tell(settled);
    return settled.outcome == SettledChange::Outcome::Nothing ? older : settled;
}

std::vector<SettledChange> settleAllInterruptedChanges() {
    std::vector<SettledChange> out;
    const QDir folder(journalFolder());
    const timespec started = io::processStart();
    for (const QString& entry :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray name = QFile::encodeName(folder.filePath(entry));
        if (entry.contains(QLatin1String(io::kTemporaryMark))) {
            // A journal that a killed process was still making: no byte of its file changed.
            const Fd temp(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
            struct stat st {};
            if (temp.get() >= 0 && ::flock(temp.get(), LOCK_EX | LOCK_NB) == 0 &&
                ::fstat(temp.get(), &st) == 0 && io::before(st.st_mtim, started)) {
                ::unlink(name.constData());
            }
            continue;
        }
        if (!entry.endsWith(QLatin1String(kSuffix))) {
            continue;
        }
        QByteArray path;
        {
            const Fd journal(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
            struct stat st {};
            if (journal.get() < 0 || ::fstat(journal.get(), &st) != 0) {
                continue;
            }
            path = readJournal(io::readAt(journal.get(), 0, st.st_size)).path;
        }
        // Only the file the journal was made for: the journal's name is its device and inode.
        struct stat file {};
        if (path.isEmpty() || ::stat(path.constData(), &file) != 0 ||
            journalPathOf(static_cast<quint64>(file.st_dev), static_cast<quint64>(file.st_ino)) !=
                name) {
            continue;
        }
        out.push_back(settleInterruptedChange(QString::fromLocal8Bit(path)));
    }
    return out;
}

} // namespace platform::tags

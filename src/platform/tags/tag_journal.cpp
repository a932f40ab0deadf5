#include "platform/tags/tag_journal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/tags/file_io.h"
#include "platform/win/file_lock.h"
#include "platform/win/folder_names.h"
#include "platform/win/paths.h"
#include "platform/win/site_group.h"
#include "platform/win/whole_file.h"

namespace platform::tags {

namespace {

using io::Fd;
using io::getU64;
using io::putU64;

// The mark of this journal format, and of the older one that kept no checksums of the new bytes.
constexpr char kMagic[8] = {'F', 'M', 'T', 'A', 'G', 'J', '2', '\n'};
constexpr char kOlderMagic[8] = {'F', 'M', 'T', 'A', 'G', 'J', '1', '\n'};
constexpr char kSuffix[] = ".tag-journal";
// A station's note of a journal it keeps in a site's folder, in its own folder (the name is an
// earlier version's, when that folder was always the sound's own).
constexpr char kNoteSuffix[] = ".journal-beside";
// The hidden folder of the site's journals, in a folder above the sounds.
constexpr char kSiteFolder[] = ".feedmill-tag-journals";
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

// A last record that a kill cut short while it was being added: the journal is on disk before its
// range is written, so that range still holds its old bytes. What the journal holds of it.
struct CutRecord {
    bool headWhole = false; // its offset and lengths are there
    qint64 offset = 0;
    QByteArray old; // the first of its old bytes, as far as the journal holds them
};

struct Journal {
    bool whole = false; // its header and every record read whole (but a last one cut short)
    bool older = false; // the older format
    QString damage;     // why it cannot be read, when neither whole nor older
    quint64 device = 0, inode = 0;
    qint64 size = 0; // the file's size before the change
    QByteArray path;
    std::vector<Entry> entries; // in order
    std::optional<CutRecord> cut;
};

// A record's offset and lengths, before its bytes.
constexpr qsizetype kRecordHead = 24;
// No offset or length of a real file comes near this: a larger one is damage.
constexpr quint64 kMaxOffset = quint64{1} << 60;

qint64 blockCount(qint64 offset, qint64 length) {
    return length <= 0 ? 0 : (offset + length - 1) / kBlock - offset / kBlock + 1;
}

// Block `k` of the range [offset, offset + length): its start and end in the file.
std::pair<qint64, qint64> blockOf(qint64 offset, qint64 length, qint64 k) {
    const qint64 start = (offset / kBlock + k) * kBlock;
    return {std::max(start, offset), std::min(start + kBlock, offset + length)};
}

// Reads a journal. A change writes its header and first record whole under a temporary name, then
// adds each further record before it writes that record's range: only a last record other than
// the first can be cut short, by a kill while it was being added. It is dropped only when the
// journal still holds its offset and first old byte, for the file to show that range unwritten.
// Any other record that does not read whole (a checksum that fails, lengths that make no sense, no
// record at all) makes the whole journal unreadable: a record dropped there could be one whose
// range the file holds.
Journal readJournal(const QByteArray& bytes) {
    Journal j;
    if (bytes.size() >= 8 && std::memcmp(bytes.constData(), kOlderMagic, 8) == 0) {
        j.older = true;
        j.damage = QStringLiteral("an older version's journal");
        return j;
    }
    constexpr qsizetype kFixed = 8 + 4 * 8;
    if (bytes.size() < kFixed + 8 || std::memcmp(bytes.constData(), kMagic, 8) != 0) {
        j.damage = QStringLiteral("its header is cut short or damaged");
        return j;
    }
    const quint64 pathLength = getU64(bytes, kFixed - 8);
    if (pathLength > static_cast<quint64>(bytes.size() - kFixed - 8)) {
        j.damage = QStringLiteral("its header is damaged");
        return j;
    }
    const qsizetype headerEnd = kFixed + static_cast<qsizetype>(pathLength);
    if (getU64(bytes, headerEnd) != io::checksum(bytes.constData(), headerEnd)) {
        j.damage = QStringLiteral("its header does not match its checksum");
        return j;
    }
    j.device = getU64(bytes, 8);
    j.inode = getU64(bytes, 16);
    j.size = static_cast<qint64>(getU64(bytes, 24));
    j.path = bytes.mid(kFixed, headerEnd - kFixed);
    qsizetype at = headerEnd + 8;
    while (at < bytes.size()) {
        const qint64 left = bytes.size() - at;
        const int number = static_cast<int>(j.entries.size()) + 1;
        const auto cutShort = [&](CutRecord cut) {
            if (j.entries.empty()) {
                j.damage = QStringLiteral("its first record is cut short");
                return false;
            }
            j.cut = std::move(cut);
            return true;
        };
        // A record dropped must show its range still old: its offset and first old byte at least.
        const auto noOldByte = [&] {
            j.damage = QStringLiteral("its last record is cut short before its first old byte");
            return j;
        };
        if (left < kRecordHead) {
            return noOldByte();
        }
        const quint64 offset = getU64(bytes, at);
        const quint64 oldLength = getU64(bytes, at + 8);
        const quint64 newLength = getU64(bytes, at + 16);
        if (offset > kMaxOffset || oldLength > newLength || newLength > kMaxOffset) {
            j.damage = QStringLiteral("its record %1 is damaged").arg(number);
            return j;
        }
        const qint64 sums = blockCount(static_cast<qint64>(offset), static_cast<qint64>(oldLength));
        const qint64 length = kRecordHead + static_cast<qint64>(newLength) + 8 * sums;
        if (length + 8 > left) {
            if (oldLength > 0 && left == kRecordHead) {
                return noOldByte();
            }
            CutRecord cut{
                .headWhole = true,
                .offset = static_cast<qint64>(offset),
                .old = bytes.mid(at + kRecordHead, std::min<qint64>(static_cast<qint64>(oldLength),
                                                                    left - kRecordHead))};
            if (!cutShort(std::move(cut))) {
                return j;
            }
            break;
        }
        if (getU64(bytes, at + length) != io::checksum(bytes.constData() + at, length)) {
            j.damage = QStringLiteral("its record %1 does not match its checksum").arg(number);
            return j;
        }
        Entry e;
        e.offset = static_cast<qint64>(offset);
        e.old = bytes.mid(at + kRecordHead, static_cast<qint64>(oldLength));
        e.added = bytes.mid(at + kRecordHead + static_cast<qint64>(oldLength),
                            static_cast<qint64>(newLength - oldLength));
        for (qint64 k = 0; k < sums; ++k) {
            e.sums.push_back(
                getU64(bytes, at + kRecordHead + static_cast<qint64>(newLength) + 8 * k));
        }
        j.entries.push_back(std::move(e));
        at += length + 8;
    }
    if (j.entries.empty()) {
        j.damage = QStringLiteral("it holds no record");
        return j;
    }
    j.whole = true;
    return j;
}

// What the open file holds of a journal's interrupted change.
struct Verdict {
    enum class Kind {
        Holds,        // exactly the change, whole or in part
        ChangedSince, // something else: written since by someone
        Unproven,     // the journal cannot show which: the file may be torn
    };
    Kind kind = Kind::Holds;
    QString why;
    bool none = true; // holds none of it: the old bytes everywhere, the old size
};

Verdict changedSince(const QString& why) {
    return {.kind = Verdict::Kind::ChangedSince, .why = why, .none = false};
}

// Whether block `k` of entry `e`, now holding `now`, is its old bytes, its new ones, or neither.
enum class BlockState { Old, New, Neither };
BlockState stateOf(const Entry& e, qint64 k, qint64 from, const QByteArray& now) {
    if (now == e.old.mid(from - e.offset, now.size())) {
        return BlockState::Old;
    }
    return io::checksum(now.constData(), now.size()) == e.sums[static_cast<size_t>(k)]
               ? BlockState::New
               : BlockState::Neither;
}

// A write cut inside a block (as some network file systems cut one) leaves that block new up to
// the cut and old after it. It can only be the write of the last range, made in order: its blocks
// before are new, those after old, and nothing of its bytes after the file's end is there.
bool tornInsideOneBlock(int fd, const Journal& j, size_t torn, qint64 size, qint64 addedBefore) {
    const Entry& e = j.entries.back();
    if (torn >= e.sums.size() || j.cut || size > j.size + addedBefore) {
        return false;
    }
    for (qint64 k = 0; k < static_cast<qint64>(e.sums.size()); ++k) {
        const auto [from, to] = blockOf(e.offset, e.old.size(), k);
        const QByteArray now = io::readAt(fd, from, to - from);
        if (k < static_cast<qint64>(torn) &&
            io::checksum(now.constData(), now.size()) != e.sums[static_cast<size_t>(k)]) {
            return false;
        }
        if (k > static_cast<qint64>(torn) && now != e.old.mid(from - e.offset, to - from)) {
            return false;
        }
        if (k == static_cast<qint64>(torn)) {
            // The old bytes from some point to the block's end, and not from its start.
            const QByteArray old = e.old.mid(from - e.offset, to - from);
            qsizetype cut = now.size();
            while (cut > 0 && now[cut - 1] == old[cut - 1]) {
                --cut;
            }
            if (now.size() != old.size() || cut == now.size()) {
                return false;
            }
        }
    }
    return true;
}

// Whether the open file holds exactly the journal's interrupted change (each block old or new, the
// size between the old one and the one the change left), something else, or what cannot be told.
// A journal in the site's folder names its file by inode alone: the stations that mount the site
// each give it a device number of their own, and it lies in the file's own folder.
Verdict verdictOf(int fd, const Journal& j, bool byInodeOnly) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return {.kind = Verdict::Kind::Unproven,
                .why = QStringLiteral("cannot read the file: ") + errorText(errno),
                .none = false};
    }
    if ((!byInodeOnly && static_cast<quint64>(st.st_dev) != j.device) ||
        static_cast<quint64>(st.st_ino) != j.inode) {
        return changedSince(QStringLiteral("the journal is another file's"));
    }
    // Bytes added after the end, in order: a change adds them only at the end.
    QByteArray added;
    qint64 addedBefore = 0; // by the records before the last
    for (const Entry& e : j.entries) {
        addedBefore = added.size();
        if (!e.added.isEmpty()) {
            if (e.offset + e.old.size() != j.size + added.size()) {
                return changedSince(QStringLiteral("the journal does not read as one change"));
            }
            added += e.added;
        }
    }
    Verdict v;
    const qint64 size = st.st_size;
    if (size < j.size) {
        return changedSince(QStringLiteral("the file is shorter than before the change (%1 "
                                           "bytes, was %2)")
                                .arg(size)
                                .arg(j.size));
    }
    if (size > j.size + added.size()) {
        const QString why = QStringLiteral("the file is longer than the change made it (%1 bytes, "
                                           "at most %2)")
                                .arg(size)
                                .arg(j.size + added.size());
        // The bytes of a record cut short may be what makes it longer, if that record is not
        // what it seems.
        return j.cut ? Verdict{.kind = Verdict::Kind::Unproven, .why = why, .none = false}
                     : changedSince(why);
    }
    if (size > j.size) {
        v.none = false;
        if (io::readAt(fd, j.size, size - j.size) != added.left(size - j.size)) {
            return changedSince(QStringLiteral("the bytes after the old end are not the change's"));
        }
    }
    std::optional<std::pair<size_t, qint64>> torn; // entry and block neither old nor new
    qint64 tornAt = 0;
    for (size_t i = 0; i < j.entries.size(); ++i) {
        const Entry& e = j.entries[i];
        for (qint64 k = 0; k < static_cast<qint64>(e.sums.size()); ++k) {
            const auto [from, to] = blockOf(e.offset, e.old.size(), k);
            const BlockState state = stateOf(e, k, from, io::readAt(fd, from, to - from));
            if (state == BlockState::Old) {
                continue;
            }
            v.none = false;
            if (state == BlockState::Neither) {
                if (torn) {
                    return changedSince(QStringLiteral("the bytes at %1 are neither the old nor "
                                                       "the new ones")
                                            .arg(from));
                }
                torn = std::make_pair(i, k);
                tornAt = from;
            }
        }
    }
    if (torn &&
        (torn->first + 1 != j.entries.size() ||
         !tornInsideOneBlock(fd, j, static_cast<size_t>(torn->second), size, addedBefore))) {
        return changedSince(
            QStringLiteral("the bytes at %1 are neither the old nor the new ones").arg(tornAt));
    }
    if (j.cut && j.cut->headWhole &&
        io::readAt(fd, j.cut->offset, j.cut->old.size()) != j.cut->old) {
        return {.kind = Verdict::Kind::Unproven,
                .why = QStringLiteral("its last record is cut short, and the file does not hold "
                                      "that record's old bytes"),
                .none = false};
    }
    return v;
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

// Whether a name in the journals' folder is a journal that a change was still making: the
// temporary ".<device>-<inode>.fmtmp-XXXXXX" that only the program makes there.
bool isUnfinishedJournal(const QByteArray& entry) {
    static const QRegularExpression kStem(QStringLiteral("^\\.([0-9a-f]+-[0-9a-f]+)\\."));
    const QRegularExpressionMatch m = kStem.match(QString::fromLatin1(entry));
    return m.hasMatch() && platform::win::isTemporaryNameOf(entry, m.captured(1).toLatin1());
}

using platform::win::FileLock;

// The name a temporary ".<name>.fmtmp-XXXXXX" is of, or empty for another name (which
// isTemporaryNameOf then refuses).
QByteArrayView temporaryStemOf(QByteArrayView entry) {
    constexpr qsizetype mark = static_cast<qsizetype>(sizeof io::kTemporaryMark - 1);
    const qsizetype stem = entry.size() - 1 - mark - io::kTemporaryRandom;
    return stem > 0 && entry.startsWith('.') ? entry.sliced(1, stem) : QByteArrayView();
}

// A journal (or a journal's leftover) opened as the one lock of the site opens a file: for
// writing where it may be, since a network file system locks only such a file; never through a
// link.
bool openJournal(FileLock* lock, const QByteArray& name) {
    return lock->open(QFile::decodeName(name));
}

// Where the journals of a file may be: a site's folder above it, or the user's own folder.
struct Place {
    QString folder;
    bool site = false;
    // Earlier versions set unreadable journals aside here under names of their time.
    bool olderMarks = false;

    // The name of a file's journals there: "<inode>" in a site's folder, "<device>-<inode>" in the
    // user's folder, in hexadecimal.
    QString stem(const struct stat& st) const {
        const QString inode = QString::number(static_cast<quint64>(st.st_ino), 16);
        return site ? inode : QString::number(static_cast<quint64>(st.st_dev), 16) + u'-' + inode;
    }
    QByteArray journal(const struct stat& st) const {
        return QFile::encodeName(folder + u'/' + stem(st)) + kSuffix;
    }
    QString setAside() const { return folder + QStringLiteral("/set-aside"); }
};

Place userPlace() {
    return {journalFolder(), false, true};
}

// What this station's note of a journal it keeps in a site's folder names: the sound's path when
// the change began, and the journal (a note of an earlier version names the sound alone, its
// journal then beside it). Empty without such a note.
struct Noted {
    QString sound;
    QString journal;
};

Noted notedOf(const QByteArray& bytes) {
    const qsizetype cut = bytes.indexOf('\0');
    if (cut < 0) {
        return {QString::fromLocal8Bit(bytes), {}};
    }
    return {QString::fromLocal8Bit(bytes.left(cut)), QString::fromLocal8Bit(bytes.mid(cut + 1))};
}

QByteArray noteNameOf(quint64 device, quint64 inode) {
    return QFile::encodeName(journalFolder()) + '/' + QByteArray::number(device, 16) + '-' +
           QByteArray::number(inode, 16) + kNoteSuffix;
}

Noted notedOf(const struct stat& st) {
    const QByteArray note =
        noteNameOf(static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino));
    const Fd fd(::open(note.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd.get() < 0 ? Noted{} : notedOf(io::readAt(fd.get(), 0, 8192));
}

// The folder of journals where the change a note names began.
QString notedFolderOf(const Noted& noted) {
    if (!noted.journal.isEmpty()) {
        return QFileInfo(noted.journal).path();
    }
    return noted.sound.isEmpty() ? QString() : siteJournalFolder(QFileInfo(noted.sound).path());
}

// The drive folder (links resolved) that holds the folder `canonical`, or empty when none does.
// A drive mapped to the root of the machine is no drive here: its top is no folder of the site.
QString driveHolding(const QString& canonical) {
    // The drive map is read at each look (tests and the program may change it); what each
    // mapped folder resolves to is kept.
    static QHash<QString, QString> resolved;
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        const QString mapped = platform::win::driveFolder(QChar::fromLatin1(letter));
        auto it = resolved.constFind(mapped);
        if (it == resolved.constEnd()) {
            const QString drive = QFileInfo(mapped).canonicalFilePath();
            if (drive.isEmpty()) {
                continue; // not made yet: looked at again next time
            }
            it = resolved.insert(mapped, drive);
        }
        const QString& drive = *it;
        if (drive != QStringLiteral("/") &&
            (canonical == drive || canonical.startsWith(drive + u'/'))) {
            return drive;
        }
    }
    return {};
}

// The site's folders of journals of the sound `canonical`, on the device `device`: each folder
// from the highest above it in its drive and on its file system down to its own, as folders of
// journals. The walk stops at the drive's folder, at another file system (whose inode numbers are
// another file system's) and at a folder that cannot be looked at.
QStringList siteLevelsOf(const QString& canonical, dev_t device) {
    QString folder = QFileInfo(canonical).path();
    QStringList levels{siteJournalFolder(folder)};
    const QString drive = driveHolding(folder);
    while (!drive.isEmpty() && folder != drive) {
        const QString parent = QFileInfo(folder).path();
        struct stat st {};
        if (parent == folder || ::stat(QFile::encodeName(parent).constData(), &st) != 0 ||
            st.st_dev != device) {
            break;
        }
        levels.prepend(siteJournalFolder(parent));
        folder = parent;
    }
    return levels;
}

// The site's folders above the file, the highest first, then the user's own folder; then, when
// this station was killed in a change of the file begun elsewhere (moved since, maybe out of its
// drive), the folder of the journal it left there: found by device and inode wherever the file
// now lies.
std::vector<Place> placesOf(const QString& canonical, const struct stat& st) {
    std::vector<Place> places;
    const QStringList levels = siteLevelsOf(canonical, st.st_dev);
    for (const QString& folder : levels) {
        // The sound's own folder is where earlier versions kept its journal.
        places.push_back({folder, true, folder == levels.last()});
    }
    places.push_back(userPlace());
    const QString noted = notedFolderOf(notedOf(st));
    if (!noted.isEmpty() && !levels.contains(noted)) {
        places.push_back({noted, true, true});
    }
    return places;
}

// Moves the journal out of the way, kept for whoever wants its old bytes; its new name, or empty
// when it could not be moved. `mark` goes before the suffix.
QString setAside(const QByteArray& journal, const QString& folder, const QString& stem,
                 const QString& mark = {}) {
    if (!platform::win::makeSiteFolder(folder)) {
        return {};
    }
    // An unreadable journal is set aside under a name that its file's state alone gives, so that
    // every reading of the file finds it without reading the folder; otherwise, or when that name
    // is taken, under the time it is set aside.
    const QString when =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = mark.isEmpty() ? 1 : 0; n < 100; ++n) {
        QString name = folder + u'/' + stem;
        if (n > 0) {
            name += u'-' + when;
        }
        if (n > 1) {
            name += u'-' + QString::number(n);
        }
        name += mark + QLatin1String(kSuffix);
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

// The mark of a journal that could not be read, set aside while the file is as the kill left it:
// the file's last write and size then. The file stays refused while it holds exactly that, so a
// write by anyone (a person putting a copy back, a new recording) ends the refusal, as does the
// removal of the journal.
QString unreadableMark(const struct stat& st) {
    return QStringLiteral(".unreadable-%1-%2-%3")
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec)
        .arg(static_cast<qint64>(st.st_size));
}

// The names of unreadable journals set aside in `folder`: read again only once the folder has
// changed (its device, inode and last change), so that readings do not list every journal ever
// set aside there.
QStringList olderUnreadableIn(const QString& folder) {
    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        timespec changed{};
        QStringList names;
    };
    static QHash<QString, Listing> listed;
    struct stat now {};
    if (::stat(QFile::encodeName(folder).constData(), &now) != 0) {
        return {};
    }
    const auto it = listed.constFind(folder);
    if (it != listed.constEnd() && it->device == now.st_dev && it->inode == now.st_ino &&
        it->changed.tv_sec == now.st_mtim.tv_sec && it->changed.tv_nsec == now.st_mtim.tv_nsec) {
        return it->names;
    }
    QStringList names;
    for (const QString& entry :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.contains(QStringLiteral(".unreadable-"))) {
            names.push_back(entry);
        }
    }
    // Kept only for a folder that had not changed for a while: a change within the same tick of
    // the clock as the one before would not show in its time.
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    if (clock.tv_sec - now.st_mtim.tv_sec >= 2) {
        if (listed.size() >= 256) {
            listed.clear();
        }
        listed.insert(folder, {now.st_dev, now.st_ino, now.st_mtim, names});
    } else {
        listed.remove(folder);
    }
    return names;
}

// The unreadable journal set aside in `place` that still holds the file `st` refused, if any:
// found by its name, or, where earlier versions set one aside under a name of its time, in the
// listing of the folder.
QString unreadableJournalOf(const Place& place, const struct stat& st) {
    const QString end = unreadableMark(st) + QLatin1String(kSuffix);
    const QString exact = place.setAside() + u'/' + place.stem(st) + end;
    if (QFileInfo::exists(exact)) {
        return exact;
    }
    if (!place.olderMarks || !QFileInfo(place.setAside()).isDir()) {
        return {};
    }
    const QString stem = place.stem(st) + u'-';
    const QDir folder(place.setAside());
    for (const QString& entry : olderUnreadableIn(place.setAside())) {
        if (entry.startsWith(stem) && entry.endsWith(end)) {
            return folder.filePath(entry);
        }
    }
    return {};
}

QString refusalWords(const QString& journal) {
    return QStringLiteral("; the journal is set aside as %1, and the sound stays as it is and "
                          "refused until that journal is removed or the file written anew")
        .arg(journal);
}

void tell(const SettledChange& settled) {
    if (settled.outcome != SettledChange::Outcome::Nothing && !settled.underWay && reporter()) {
        reporter()(settled);
    }
}

// The older version's journal beside the file, if one waits there.
SettledChange settleOlderJournal(const QString& native, const QString& canonical) {
    SettledChange r;
    r.file = native;
    const QFileInfo info(canonical);
    if (info.fileName().isEmpty()) {
        return r;
    }
    const QString beside =
        info.path() + QStringLiteral("/.") + info.fileName() + QLatin1String(kSuffix);
    const QByteArray name = QFile::encodeName(beside);
    FileLock journal;
    if (!openJournal(&journal, name)) {
        return r;
    }
    r.journal = beside;
    if (journal.tryLock() != FileLock::State::Taken) {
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

// Puts the old bytes of a journal that the file `fd` (opened for reading) holds back into the
// file, and proves them there; empty once done, else why not.
// Whether the open file was made after the journal's last write (its birth, where the file
// system keeps one): a file the journal's change wrote was there before its journal.
bool bornAfter(int fd, const struct stat& journal) {
    struct statx made {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &made) != 0 ||
        (made.stx_mask & STATX_BTIME) == 0) {
        return false;
    }
    return made.stx_btime.tv_sec > journal.st_mtim.tv_sec ||
           (made.stx_btime.tv_sec == journal.st_mtim.tv_sec &&
            static_cast<long>(made.stx_btime.tv_nsec) > journal.st_mtim.tv_nsec);
}

QString undo(int fd, const QByteArray& target, const struct stat& st, const Journal& j,
             bool byInodeOnly) {
    reportChangeStep(ChangeStep::PlaybackChecked);
    const Fd writable(::open(target.constData(), O_RDWR | O_CLOEXEC));
    struct stat same {};
    if (writable.get() < 0 || ::fstat(writable.get(), &same) != 0 || same.st_dev != st.st_dev ||
        same.st_ino != st.st_ino) {
        return QStringLiteral("the file cannot be written to undo the change: ") +
               errorText(writable.get() < 0 ? errno : ESTALE);
    }
    if (!playBack(writable.get(), j)) {
        return QStringLiteral("the old bytes cannot be put back: ") + errorText(errno);
    }
    // The journal goes only once the file reads as it was before the change.
    const Verdict after = verdictOf(fd, j, byInodeOnly);
    if (after.kind != Verdict::Kind::Holds || !after.none) {
        return QStringLiteral("the old bytes put back do not read back");
    }
    return {};
}

// The journal of the file `native` (open as `fd`, `st`) in `place`.
SettledChange settleJournalIn(const Place& place, const QString& native, int fd,
                              const struct stat& st, bool soundLocked) {
    SettledChange r;
    r.file = native;
    const QByteArray target = QFile::encodeName(native);
    const QByteArray name = place.journal(st);
    FileLock journal;
    const bool opened = openJournal(&journal, name);
    // No folder of journals there (or a file in its place) is no journal.
    if (const int error = journal.errorNumber(); !opened && error != ENOENT && error != ENOTDIR) {
        // There, but not to be read by this process: the file may be torn.
        r.outcome = SettledChange::Outcome::Pending;
        r.journal = QString::fromLocal8Bit(name);
        r.why = QStringLiteral("its journal cannot be opened: ") + errorText(error);
        return r;
    }
    if (!opened) {
        r.journal = unreadableJournalOf(place, st);
        if (!r.journal.isEmpty()) {
            r.outcome = SettledChange::Outcome::Pending;
            r.unreadable = true;
            r.why = QStringLiteral("an interrupted save left a journal that cannot be read") +
                    refusalWords(r.journal);
        }
        return r;
    }
    r.journal = QString::fromLocal8Bit(name);
    const FileLock::State state = journal.tryLock();
    // Putting a killed save back is a change of the sound like any other: it is made under the
    // sound's own lock, which a save holds from before its first reading to its last byte, so
    // that no save copies a sound half put back (a save settles under the lock it holds).
    FileLock sound;
    const bool soundHeld = !soundLocked && state == FileLock::State::Taken &&
                           sound.open(native, {.create = false,
                                               .groupOf = {},
                                               .forGroup = true,
                                               .mode = platform::win::kSharedFileMode,
                                               .followLinks = true,
                                               .onlyRegular = true}) &&
                           sound.tryLock() == FileLock::State::Held;
    if (state == FileLock::State::Held || soundHeld) {
        r.outcome = SettledChange::Outcome::Pending;
        r.why = QStringLiteral("a change of the file is under way");
        r.underWay = true;
        return r;
    }
    if (state == FileLock::State::CannotTell || state == FileLock::State::Failed ||
        state == FileLock::State::Stopped) {
        // Whether a live change holds it cannot be told: the file is left as it is.
        r.outcome = SettledChange::Outcome::Pending;
        r.why = QStringLiteral("its journal cannot be locked: ") +
                errorText(journal.errorNumber() != 0 ? journal.errorNumber() : EBADF);
        return r;
    }
    struct stat journalStat {};
    struct stat named {};
    if (::fstat(journal.fd(), &journalStat) != 0 || ::stat(name.constData(), &named) != 0 ||
        journalStat.st_ino != named.st_ino) {
        // Settled by another reader meanwhile.
        r.journal.clear();
        return r;
    }
    if (bornAfter(fd, journalStat)) {
        // The file was made after the change's last write: the killed change's file is gone, and
        // this one took its inode. The journal is nobody's: it goes, and the file is read as it
        // is.
        ::unlink(name.constData());
        io::syncFolderOf(name);
        r.journal.clear();
        return r;
    }
    const Journal j = readJournal(io::readAt(journal.fd(), 0, journalStat.st_size));
    const Verdict v =
        j.whole ? verdictOf(fd, j, place.site)
                : Verdict{.kind = Verdict::Kind::Unproven,
                          .why = QStringLiteral("the journal cannot be read: ") + j.damage,
                          .none = false};
    if (v.kind == Verdict::Kind::Holds) {
        if (!v.none) {
            r.why = undo(fd, target, st, j, place.site);
            if (!r.why.isEmpty()) {
                r.outcome = SettledChange::Outcome::Pending;
                return r;
            }
        }
        ::unlink(name.constData());
        io::syncFolderOf(name);
        r.outcome = SettledChange::Outcome::Undone;
        return r;
    }
    const bool unproven = v.kind == Verdict::Kind::Unproven;
    const QString moved =
        setAside(name, place.setAside(), place.stem(st), unproven ? unreadableMark(st) : QString());
    if (moved.isEmpty()) {
        r.outcome = SettledChange::Outcome::Pending;
        r.unreadable = unproven;
        r.why = v.why + QStringLiteral("; the journal cannot be set aside: ") + errorText(errno);
        return r;
    }
    r.journal = moved;
    if (unproven) {
        // Neither the old bytes nor the new ones can be shown to be the file's: it is left as
        // it is, and no road reads it until a person has seen to it.
        r.outcome = SettledChange::Outcome::Pending;
        r.unreadable = true;
        r.why = v.why + refusalWords(moved);
        return r;
    }
    r.outcome = SettledChange::Outcome::SetAside;
    r.why = v.why;
    return r;
}

// The folders whose last look (outside a request) found no temporary left, as they were then.
struct SweptFolder {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
};

// Removes the copies that killed saves left in `folder` (removeLeftoverTemporaries), a folder that
// readings look into all day: one whose last look left nothing there and that has not changed
// since (its device, inode and last change) is not read again. A killed save's copy changed the
// folder when it was made, and one a live save still holds keeps the folder looked at.
void removeLeftoverCopiesIn(const QString& folder) {
    static QHash<QString, SweptFolder> swept;
    struct stat before {};
    if (::stat(QFile::encodeName(folder).constData(), &before) != 0 || !S_ISDIR(before.st_mode)) {
        return;
    }
    const auto it = swept.constFind(folder);
    if (it != swept.constEnd() && it->device == before.st_dev && it->inode == before.st_ino &&
        it->changed.tv_sec == before.st_mtim.tv_sec &&
        it->changed.tv_nsec == before.st_mtim.tv_nsec) {
        return;
    }
    const bool noneLeft = removeLeftoverTemporaries(folder);
    // Kept only from a reading of the folder made now (a request's may be older than the folder's
    // last change) and of a folder that had not changed for a while: a change within the same
    // tick of the clock as the one before would not show in its time.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (noneLeft && !platform::win::requestListingsOpen() &&
        now.tv_sec - before.st_mtim.tv_sec >= 2) {
        if (swept.size() >= 4096) {
            swept.clear();
        }
        swept.insert(folder, {before.st_dev, before.st_ino, before.st_mtim});
    } else {
        swept.remove(folder);
    }
}

// The journals of the file `native` in each place, each told; the first that stays pending, else
// the last found.
SettledChange settleJournalsOf(const QString& native, const QString& canonical, bool soundLocked) {
    SettledChange found;
    found.file = native;
    // Opened for reading only: a file without a journal is not so much as opened for writing.
    const Fd file(::open(QFile::encodeName(native).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return found;
    }
    for (const Place& place : placesOf(canonical, st)) {
        SettledChange settled = settleJournalIn(place, native, file.get(), st, soundLocked);
        tell(settled);
        if (settled.outcome == SettledChange::Outcome::Nothing) {
            continue;
        }
        found = std::move(settled);
        if (found.outcome == SettledChange::Outcome::Pending) {
            break;
        }
    }
    return found;
}

} // namespace

QString journalFolder() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return data + QStringLiteral("/feedmill/tag-journals");
}

QString siteJournalFolder(const QString& folder) {
    return folder + u'/' + QLatin1String(kSiteFolder);
}

QStringList siteJournalFoldersOf(const QString& canonical) {
    struct stat st {};
    if (::stat(QFile::encodeName(canonical).constData(), &st) != 0) {
        return {siteJournalFolder(QFileInfo(canonical).path())};
    }
    return siteLevelsOf(canonical, st.st_dev);
}

QByteArray siteJournalPathOf(const QString& canonical, quint64 inode) {
    const QString name = u'/' + QString::number(inode, 16) + QLatin1String(kSuffix);
    const QStringList folders = siteJournalFoldersOf(canonical);
    for (const QString& folder : folders) {
        if (QFileInfo::exists(folder + name)) {
            return QFile::encodeName(folder + name);
        }
    }
    return QFile::encodeName(folders.first() + name);
}

QByteArray noteJournalBeside(quint64 device, quint64 inode, const QByteArray& canonical,
                             const QByteArray& journal) {
    if (!QDir().mkpath(journalFolder())) {
        return {};
    }
    const QByteArray note = noteNameOf(device, inode);
    const QByteArray content = canonical + '\0' + journal;
    const Fd fd(::open(note.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0 || !io::writeAt(fd.get(), content.constData(), content.size(), 0)) {
        ::unlink(note.constData());
        return {};
    }
    return note;
}

bool removeLeftoverTemporaries(const QString& folder, const QByteArray& stem) {
    const timespec started = io::processStart();
    bool noneLeft = true;
    bool removed = false;
    const QByteArray folderName = QFile::encodeName(folder);
    // The names as the request read them when one is open: a leftover found later waits for the
    // next reading of the folder.
    const auto names = platform::win::folderNames(folder);
    for (const QByteArray& entry : *names) {
        if (!platform::win::isTemporaryNameOf(entry, stem.isEmpty() ? temporaryStemOf(entry)
                                                                    : QByteArrayView(stem))) {
            continue;
        }
        const QByteArray path = folderName + '/' + entry;
        // Looked at before it is locked: a temporary made since and still empty is its maker's,
        // which locks it before it writes a byte, and is not so much as locked here.
        struct stat seen {};
        if (::lstat(path.constData(), &seen) != 0) {
            continue; // gone since the folder was read
        }
        if (!S_ISREG(seen.st_mode) || (seen.st_size == 0 && !io::before(seen.st_mtim, started))) {
            noneLeft = false;
            continue;
        }
        // Only one no process holds: a lock that cannot be told (a network file system's rule
        // for a file this process may only read) leaves the file too.
        FileLock copy;
        if (!copy.open(QFile::decodeName(path))) {
            // Another user's that this one may not open (an earlier version's, owner-only): its
            // owner's readings take it; this user's need not read the folder again for it.
            if (copy.errorNumber() != EACCES && copy.errorNumber() != EPERM) {
                noneLeft = false;
            }
            continue;
        }
        if (copy.tryLock() != FileLock::State::Taken || copy.opened().st_ino != seen.st_ino) {
            noneLeft = false;
            continue;
        }
        copy.removeAndClose();
        removed = true;
    }
    // Their removal is on disk before the reading or the save that made it goes on.
    if (removed) {
        io::syncFolder(folderName);
    }
    return noneLeft;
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

SettledChange settleInterruptedChange(const QString& native, bool soundLocked) {
    const QFileInfo file(native);
    const QString canonical = file.canonicalFilePath();
    const SettledChange older = settleOlderJournal(native, canonical);
    tell(older);
    SettledChange settled = settleJournalsOf(native, canonical, soundLocked);
    // What killed saves left in the folder: a whole copy of a sound that never took its name.
    removeLeftoverCopiesIn(canonical.isEmpty() ? file.absolutePath() : QFileInfo(canonical).path());
    // And a journal a killed save was still making in a site's folder above it.
    if (!canonical.isEmpty()) {
        for (const QString& journals : siteJournalFoldersOf(canonical)) {
            removeLeftoverCopiesIn(journals);
        }
    }
    return settled.outcome == SettledChange::Outcome::Nothing ? older : settled;
}

std::vector<SettledChange> settleAllInterruptedChanges() {
    std::vector<SettledChange> out;
    const QDir folder(journalFolder());
    const timespec started = io::processStart();
    for (const QString& entry :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray name = QFile::encodeName(folder.filePath(entry));
        if (isUnfinishedJournal(QFile::encodeName(entry))) {
            // A journal that a killed process was still making: no byte of its file changed.
            FileLock temp;
            if (openJournal(&temp, name) && temp.tryLock() == FileLock::State::Taken &&
                io::before(temp.opened().st_mtim, started)) {
                temp.removeAndClose();
            }
            continue;
        }
        if (entry.endsWith(QLatin1String(kNoteSuffix))) {
            // A save of this station that kept its journal in a site's folder: settled through
            // the sound, and the note goes once nothing is pending there.
            const Noted noted = notedOf(io::readAt(
                Fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)).get(), 0, 8192));
            if (noted.sound.isEmpty()) {
                continue;
            }
            SettledChange r = settleInterruptedChange(noted.sound);
            // A sound moved away since (within its file system) still has its journal where the
            // change began: the note stays, so that this station finds it by device and inode
            // wherever the sound is next read.
            const QStringList stem = QFileInfo(entry).completeBaseName().split(u'-');
            const bool journalLeft =
                stem.size() == 2 &&
                QFileInfo::exists(notedFolderOf(noted) + u'/' + stem[1] + QLatin1String(kSuffix));
            if (r.outcome != SettledChange::Outcome::Pending && !journalLeft) {
                ::unlink(name.constData());
            }
            if (r.outcome != SettledChange::Outcome::Nothing) {
                out.push_back(std::move(r));
            }
            continue;
        }
        if (!entry.endsWith(QLatin1String(kSuffix))) {
            continue;
        }
        FileLock journal;
        if (!openJournal(&journal, name)) {
            continue;
        }
        const QByteArray path =
            readJournal(io::readAt(journal.fd(), 0, journal.opened().st_size)).path;
        // Only the file the journal was made for: the journal's name is its device and inode.
        struct stat file {};
        if (path.isEmpty() || ::stat(path.constData(), &file) != 0) {
            continue;
        }
        if (journalPathOf(static_cast<quint64>(file.st_dev), static_cast<quint64>(file.st_ino)) ==
            name) {
            out.push_back(settleInterruptedChange(QString::fromLocal8Bit(path)));
            continue;
        }
        // Its name holds another file now: the file it was made for may have been moved or
        // deleted since. The journal waits for a reading of the file where it now lies, which
        // finds it by device and inode; it is never checked against the file at the name.
    }
    return out;
}

} // namespace platform::tags

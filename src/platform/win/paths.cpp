#include "platform/win/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include <sys/stat.h>
#include <time.h>

#include "platform/win/folder_names.h"
#include "platform/win/profile.h"

namespace platform::win {
namespace {

QString tarvikRoot() {
    const QString root = qEnvironmentVariable("TARVIK_ROOT");
    if (!root.isEmpty()) {
        return QDir::cleanPath(root);
    }
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(data + QStringLiteral("/tarvik"));
}

bool startsWithDrive(const QString& p) {
    return p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter() && p.at(0).unicode() < 128;
}

// A folder's entries by their case-folded names, for matching a component without regard to
// case. Listing a folder of thousands of files for every path looked up (a page links each
// episode's sound) is slow, so a listing is kept while its folder stays as it was: the same
// device and inode, the same modification and change times (a change time cannot be set back,
// so a copy that puts an old modification time back is still seen). A file system stamps these
// times at a coarse tick (two seconds on FAT), so a change right after a listing could leave
// them as they were: a listing is kept only when the folder's last change is at least
// `kSettled` older than the listing, and never longer than `kLife`, so that a file system that
// does not stamp folders at all is out of step for a moment at most.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    std::chrono::steady_clock::time_point taken{};
    QHash<QString, QString> byFoldedName;
};

constexpr std::chrono::seconds kSettled{2};
constexpr std::chrono::seconds kLife{2};
constexpr size_t kListingsKept = 16;

QMutex listingsLock;
std::map<QString, FolderListing>& listings() {
    static std::map<QString, FolderListing> kept;
    return kept;
}
// Every listing taken while a FolderListingScope lives, kept until it ends: those of folders
// that changed lately, and those past the `kListingsKept` newest.
std::map<QString, FolderListing>& scopedListings() {
    static std::map<QString, FolderListing> kept;
    return kept;
}
int scopeDepth = 0;

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The listing was taken of the folder as it stands.
bool standsFor(const FolderListing& l, const struct stat& st) {
    return l.device == st.st_dev && l.inode == st.st_ino && sameTime(l.modified, st.st_mtim) &&
           sameTime(l.changed, st.st_ctim);
}

// The entries of a folder's names by their case-folded names; of names that differ only by
// case, the first in code order, whatever order the file system lists them in.
QHash<QString, QString> foldedEntries(const FolderNames& names) {
    QHash<QString, QString> entries;
    entries.reserve(static_cast<qsizetype>(names.size()));
    for (const QByteArray& raw : names) {
        const QString name = QFile::decodeName(raw);
        // One look-up an entry: a folder of thousands is listed for each page that names it.
        QString& kept = entries[name.toCaseFolded()];
        if (kept.isNull() || name < kept) {
            kept = name;
        }
    }
    return entries;
}

QHash<QString, QString> readEntries(const QString& folder) {
    return foldedEntries(readFolderNames(folder));
}

// Within a request, each folder's entries as the request first read them (`RequestListings`):
// the request's own files are looked for under their own spelling first, so only a name made
// since under another spelling is missed, and a name removed since resolves to a path that
// does not exist.
struct RequestEntries {
    quint64 generation = 0;
    std::map<QString, QHash<QString, QString>> byFolder;
};
RequestEntries& requestEntries() {
    static RequestEntries kept;
    return kept;
}

// The name of the entry of `folder` that matches `name` without regard to case.
std::optional<QString> entryIgnoringCase(const QString& folder, const QString& name) {
    // The clock is read before the folder's times: a listing is kept only when the folder had
    // settled before it was looked at.
    timespec wall{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    const QString folded = name.toCaseFolded();
    const auto lookUp = [&](const QHash<QString, QString>& entries) -> std::optional<QString> {
        const auto found = entries.constFind(folded);
        return found == entries.cend() ? std::nullopt : std::optional<QString>(*found);
    };
    if (requestListingsOpen()) {
        const quint64 generation = requestListingsGeneration();
        const QMutexLocker locker(&listingsLock);
        RequestEntries& request = requestEntries();
        if (request.generation != generation) {
            request.byFolder.clear();
            request.generation = generation;
        }
        auto found = request.byFolder.find(folder);
        if (found == request.byFolder.end()) {
            found = request.byFolder.emplace(folder, foldedEntries(*folderNames(folder))).first;
        }
        return lookUp(found->second);
    }
    {
        // The last request's entries go with it.
        const QMutexLocker locker(&listingsLock);
        requestEntries().byFolder.clear();
    }
    const auto now = std::chrono::steady_clock::now();
    QMutexLocker locker(&listingsLock);
    auto& kept = listings();
    if (const auto found = kept.find(folder); found != kept.end()) {
        if (standsFor(found->second, st) && now - found->second.taken < kLife) {
            return lookUp(found->second.byFoldedName);
        }
        kept.erase(found);
    }
    auto& scoped = scopedListings();
    if (const auto found = scoped.find(folder); scopeDepth > 0 && found != scoped.end()) {
        if (standsFor(found->second, st)) {
            return lookUp(found->second.byFoldedName);
        }
        scoped.erase(found);
    }
    // The times are read before the listing: a change during it alters them, and the next look
    // lists again.
    FolderListing listing{.device = st.st_dev,
                          .inode = st.st_ino,
                          .modified = st.st_mtim,
                          .changed = st.st_ctim,
                          .taken = now,
                          .byFoldedName = readEntries(folder)};
    std::optional<QString> entry = lookUp(listing.byFoldedName);
    const auto age = [&](const timespec& t) {
        return std::chrono::seconds(wall.tv_sec - t.tv_sec) +
               std::chrono::nanoseconds(wall.tv_nsec - t.tv_nsec);
    };
    // Within a scope every listing is kept for the scope's work, however many folders it
    // looks into (the entries are shared, not copied, between the two maps).
    if (scopeDepth > 0) {
        scoped.insert_or_assign(folder, listing);
    }
    if (age(st.st_mtim) >= kSettled && age(st.st_ctim) >= kSettled) {
        if (kept.size() >= kListingsKept) {
            kept.erase(std::min_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
                return a.second.taken < b.second.taken;
            }));
        }
        kept.emplace(folder, std::move(listing));
    }
    return entry;
}

// Appends the components to a native base, matching each existing one without regard to case.
// As on Windows, ".." never climbs above the base (the root of a drive or of a share).
QString resolveComponents(QString base, const QStringList& components) {
    const QString top = base;
    bool exists = QFileInfo::exists(base);
    for (const QString& part : components) {
        if (part.isEmpty() || part == u'.') {
            continue;
        }
        if (part == QStringLiteral("..")) {
            if (base == top) {
                continue;
            }
            base = QFileInfo(base).path();
            exists = QFileInfo::exists(base);
            continue;
        }
        QString next = base.endsWith(u'/') ? base + part : base + u'/' + part;
        if (exists && !QFileInfo::exists(next)) {
            if (const std::optional<QString> entry = entryIgnoringCase(base, part)) {
                next = base.endsWith(u'/') ? base + *entry : base + u'/' + *entry;
            }
        }
        exists = exists && QFileInfo::exists(next);
        base = next;
    }
    return base;
}

QStringList splitComponents(const QString& rest) {
    QString r = rest;
    r.replace(u'\\', u'/');
    return r.split(u'/', Qt::SkipEmptyParts);
}

// UNC shares configured in C:\Windows\Registry\Shares.ini, section [Shares]: "HOST\share=D:\x".
QString shareTarget(const QString& host, const QString& share) {
    const QList<ConfiguredShare> shares = configuredShares();
    for (const ConfiguredShare& s : shares) {
        if (s.host.compare(host, Qt::CaseInsensitive) == 0 &&
            s.name.compare(share, Qt::CaseInsensitive) == 0) {
            return s.path;
        }
    }
    return {};
}

} // namespace

void forgetFolderListings() {
    const QMutexLocker locker(&listingsLock);
    listings().clear();
    scopedListings().clear();
    requestEntries().byFolder.clear();
    scopeDepth = 0;
}

FolderListingScope::FolderListingScope() {
    const QMutexLocker locker(&listingsLock);
    ++scopeDepth;
}

FolderListingScope::~FolderListingScope() {
    const QMutexLocker locker(&listingsLock);
    if (scopeDepth > 0 && --scopeDepth == 0) {
        scopedListings().clear();
    }
}

QString driveFolder(QChar letter) {
    const QChar upper = letter.toUpper();
    if (upper == u'Z') {
        return QStringLiteral("/");
    }
    const QByteArray var = QByteArray("TARVIK_DRIVE_") + static_cast<char>(upper.unicode());
    const QString own = qEnvironmentVariable(var.constData());
    if (!own.isEmpty()) {
        return QDir::cleanPath(own);
    }
    return tarvikRoot() + u'/' + upper.toLower();
}

QString toNativePath(const QString& windowsPath) {
    // Blanks around a path are dropped, as Windows drops them; a tab or a line end is part of
    // the name, which then names no file.
    QStringView view(windowsPath);
    while (view.startsWith(u' ')) {
        view = view.mid(1);
    }
    while (view.endsWith(u' ')) {
        view.chop(1);
    }
    const QString p = view.toString();
    if (p.isEmpty()) {
        return {};
    }
    if (p.startsWith(u'/')) {
        return p;
    }
    if (startsWithDrive(p)) {
        return resolveComponents(driveFolder(p.at(0)), splitComponents(p.mid(2)));
    }
    if (p.startsWith(QStringLiteral("\\\\"))) {
        const QStringList parts = splitComponents(p.mid(2));
        const QStringList rest = parts.mid(2);
        const QString target = parts.size() >= 2 ? shareTarget(parts[0], parts[1]) : QString();
        if (!target.isEmpty()) {
            return resolveComponents(toNativePath(target), rest);
        }
        // An unconfigured share does not exist on this machine; it still lies in a folder of
        // its own, which ".." never leaves.
        const QString share =
            resolveComponents(tarvikRoot() + QStringLiteral("/unc"), parts.mid(0, 2));
        return resolveComponents(share, rest);
    }
    // A relative path is taken from the current folder, on that folder's drive; "\x" from
    // that drive's root.
    const QString current = fromNativePath(QDir::currentPath());
    return toNativePath(p.startsWith(u'\\') ? current.left(2) + p : current + u'\\' + p);
}

QString fromNativePath(const QString& nativePath) {
    const QString p = QDir::cleanPath(QFileInfo(nativePath).absoluteFilePath());
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        const QString folder = driveFolder(QChar::fromLatin1(letter));
        if (p == folder || p.startsWith(folder + u'/')) {
            QString rest = p.mid(folder.size());
            rest.replace(u'/', u'\\');
            return QChar::fromLatin1(letter) + QStringLiteral(":") +
                   (rest.isEmpty() ? QStringLiteral("\\") : rest);
        }
    }
    QString rest = p;
    rest.replace(u'/', u'\\');
    return QStringLiteral("Z:") + rest;
}

QString programFolder() {
    QString folder = qEnvironmentVariable("TARVIK_PROGRAM_FOLDER");
    if (folder.isEmpty()) {
        folder = fromNativePath(QCoreApplication::applicationDirPath());
    }
    if (!folder.endsWith(u'\\')) {
        folder += u'\\';
    }
    return folder;
}

bool developmentMode() {
    return qEnvironmentVariable("TARVIK_DEVELOPMENT_MODE") == QStringLiteral("1");
}

QString executablePath() {
    return fromNativePath(QCoreApplication::applicationFilePath());
}

QString executableTitle() {
    const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return title.isEmpty() ? QStringLiteral("feedmill") : title;
}

QList<ConfiguredShare> configuredShares() {
    QList<ConfiguredShare> shares;
    QFile f(toNativePath(QStringLiteral("C:\\Windows\\Registry\\Shares.ini")));
    if (!f.open(QIODevice::ReadOnly)) {
        return shares;
    }
    const profile::IniDocument document(f.readAll());
    for (const profile::ProfileEntry& entry : document.section(QStringLiteral("Shares"))) {
        QString key = entry.key.trimmed();
        while (key.startsWith(u'\\')) {
            key.remove(0, 1);
        }
        const qsizetype sep = key.indexOf(u'\\');
        if (sep <= 0 || sep == key.size() - 1) {
            continue;
        }
        shares.append({.host = key.left(sep), .name = key.mid(sep + 1), .path = entry.value});
    }
    return shares;
}

} // namespace platform::win

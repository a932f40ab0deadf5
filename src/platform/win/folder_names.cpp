/*
 * Reads the names in folders and shares each reading among the lookups of one request. A lookup
 * takes the kept listing if a scope is open and has one, else reads the disk, and keeps the result
 * only while a scope is open. Scopes nest and are counted for the whole process, so threads share
 * the listings, which go when the last scope ends.
 */
#include "platform/win/folder_names.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <utility>

#include <dirent.h>

namespace platform::win {
namespace {

// Guards the depth, the generation and both tables. It is not recursive, so it must not be held
// when readListing is called, which takes it itself.
QMutex s_lock;
int s_depth = 0;
quint64 s_generation = 0;

// One reading of a folder: its names.
struct Listing {
    FolderNames names;
};

QHash<QString, std::shared_ptr<const Listing>>& kept() {
    static QHash<QString, std::shared_ptr<const Listing>> listings;
    return listings;
}

QHash<QString, int>& reads() {
    static QHash<QString, int> counts;
    return counts;
}

// "/a/b/" and "/a//b" both become "/a/b", so one folder has one entry however it is spelled.
QString keyOf(const QString& folder) {
    return QDir::cleanPath(folder);
}

} // namespace

RequestListings::RequestListings() {
    const QMutexLocker locker(&s_lock);
    if (s_depth++ == 0) {
        ++s_generation;
    }
}

RequestListings::~RequestListings() {
    const QMutexLocker locker(&s_lock);
    if (--s_depth == 0) {
        kept().clear();
    }
}

namespace {

Listing readListing(const QString& folder) {
    Listing listing;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    {
        const QMutexLocker locker(&s_lock);
        // Counted even when the folder could not be opened.
        ++reads()[keyOf(folder)];
    }
    if (dir == nullptr) {
        return listing;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            listing.names.push_back(name);
        }
    }
    ::closedir(dir);
    return listing;
}

std::shared_ptr<const Listing> listingOf(const QString& folder) {
    const QString key = keyOf(folder);
    bool keeping = false;
    {
        const QMutexLocker locker(&s_lock);
        keeping = s_depth > 0;
        if (const auto found = kept().constFind(key); keeping && found != kept().cend()) {
            return *found;
        }
    }
    // Read without the lock, so a slow disk does not hold up other threads; two of them may then
    // read the same folder, and the later insert stays.
    auto listing = std::make_shared<const Listing>(readListing(folder));
    if (!keeping) {
        return listing;
    }
    const QMutexLocker locker(&s_lock);
    // The last scope may have ended during the read: a listing kept then would be served to a
    // later request.
    if (s_depth > 0) {
        kept().insert(key, listing);
    }
    return listing;
}

} // namespace

FolderNames readFolderNames(const QString& folder) {
    return readListing(folder).names;
}

std::shared_ptr<const FolderNames> folderNames(const QString& folder) {
    auto listing = listingOf(folder);
    // Points at the names but shares ownership of the whole listing, so the caller's names outlive
    // the clearing of the table.
    return {listing, &listing->names};
}

bool requestListingsOpen() {
    const QMutexLocker locker(&s_lock);
    return s_depth > 0;
}

quint64 requestListingsGeneration() {
    const QMutexLocker locker(&s_lock);
    return s_generation;
}

int folderReads(const QString& folder) {
    const QMutexLocker locker(&s_lock);
    return reads().value(keyOf(folder));
}

} // namespace platform::win

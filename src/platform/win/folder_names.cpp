#include "platform/win/folder_names.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <dirent.h>

namespace platform::win {
namespace {

QMutex s_lock;
int s_depth = 0;
quint64 s_generation = 0;

QHash<QString, std::shared_ptr<const FolderNames>>& kept() {
    static QHash<QString, std::shared_ptr<const FolderNames>> listings;
    return listings;
}

QHash<QString, int>& reads() {
    static QHash<QString, int> counts;
    return counts;
}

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

FolderNames readFolderNames(const QString& folder) {
    FolderNames names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    {
        const QMutexLocker locker(&s_lock);
        ++reads()[keyOf(folder)];
    }
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

std::shared_ptr<const FolderNames> folderNames(const QString& folder) {
    const QString key = keyOf(folder);
    bool keeping = false;
    {
        const QMutexLocker locker(&s_lock);
        keeping = s_depth > 0;
        if (const auto found = kept().constFind(key); keeping && found != kept().cend()) {
            return *found;
        }
    }
    if (!keeping) {
        return std::make_shared<const FolderNames>(readFolderNames(folder));
    }
    auto names = std::make_shared<const FolderNames>(readFolderNames(folder));
    const QMutexLocker locker(&s_lock);
    if (s_depth > 0) {
        kept().insert(key, names);
    }
    return names;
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

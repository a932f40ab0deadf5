#include "platform/win/site_group.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/win/whole_file.h"

namespace platform::win {

void shareWithGroup(int fd, const QString& groupOf, mode_t mode) {
    struct stat source {};
    if (!groupOf.isEmpty() && ::stat(QFile::encodeName(groupOf).constData(), &source) == 0) {
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), source.st_gid));
    }
    // Never written by users outside the group, whatever the mask let through.
    struct stat made {};
    if (::fstat(fd, &made) == 0) {
        const mode_t wanted = ((made.st_mode & 07777) | mode) & ~static_cast<mode_t>(S_IWOTH);
        if ((made.st_mode & 07777) != wanted) {
            static_cast<void>(::fchmod(fd, wanted));
        }
    }
}

bool keepOwnerAndGroup(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) {
        return true;
    }
    // Only root may give a file away; the group is given by a member of it.
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) {
        return true;
    }
    const int error = errno;
    struct stat made {};
    if (::fstat(fd, &made) == 0 && made.st_gid == old.st_gid) {
        return true;
    }
    errno = error;
    return false;
}

QString groupNotKept(gid_t gid) {
    return QStringLiteral("its group (%1) cannot be kept: this user is not a member of it")
        .arg(groupName(gid));
}

namespace {

std::function<void(const QString&)>& folderMadeObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

// What became of a folder this process just made when its rights were to be given.
enum class MadeFolder { Given, Failed, Replaced };

// Gives the folder this process just made at `name` its group and mode through a descriptor of
// it, never through the name: whatever was put in its place since (a link to another user's file,
// another user's folder) keeps its rights, and is said as `Replaced`. errno says why when not
// `Given`.
MadeFolder giveMadeFolderRights(const QByteArray& name, gid_t group, mode_t mode) {
    struct stat made {};
    if (::lstat(name.constData(), &made) != 0) {
        return MadeFolder::Replaced;
    }
    if (folderMadeObserver()) {
        folderMadeObserver()(QFile::decodeName(name));
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return MadeFolder::Replaced;
    }
    struct stat opened {};
    MadeFolder outcome = MadeFolder::Given;
    if (::fstat(fd, &opened) != 0 || !S_ISDIR(made.st_mode) || opened.st_dev != made.st_dev ||
        opened.st_ino != made.st_ino || opened.st_uid != ::geteuid()) {
        outcome = MadeFolder::Replaced;
        errno = EBUSY;
    } else {
        // Only a member of the group may give it; the folder is still ours without it.
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), group));
        if (::fchmod(fd, mode) != 0) {
            outcome = MadeFolder::Failed;
        }
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return outcome;
}

// A name beside the folder `cleaned` for it until it takes its own: ".<name>.fmtmp-XXXXXX".
QByteArray folderTemporaryName(const QString& cleaned) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray random(kTemporaryRandomLength, Qt::Uninitialized);
    for (char& c : random) {
        c = kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))];
    }
    const QFileInfo info(cleaned);
    return QFile::encodeName(info.path() + QStringLiteral("/.") + info.fileName()) +
           kTemporaryMark + random;
}

// True when the name holds a folder (made by another process at the same moment, or before).
bool existingFolder(const QByteArray& name) {
    struct stat existing {};
    if (::stat(name.constData(), &existing) != 0) {
        return false;
    }
    if (!S_ISDIR(existing.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

} // namespace

void setFolderMadeObserver(std::function<void(const QString&)> observer) {
    folderMadeObserver() = std::move(observer);
}

bool makeSiteFolder(const QString& path) {
    const QString cleaned = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(cleaned);
    struct stat parent {};
    if (::stat(QFile::encodeName(QFileInfo(cleaned).path()).constData(), &parent) != 0) {
        return false;
    }
    if (existingFolder(name)) {
        return true;
    }
    // The sticky bit is not taken over: in such a folder another station could not replace a
    // file whole.
    const mode_t mode = (parent.st_mode & 07777 & ~S_ISVTX) | S_IRWXU;
    // Made under a name of its own, given its group and mode, then named: a folder shows under
    // its name only once every member of the group may enter it and write in it, so another
    // station that makes the same chain at the same moment goes on inside it at once.
    const QByteArray temporary = folderTemporaryName(cleaned);
    if (::mkdir(temporary.constData(), 0700) == 0) {
        const MadeFolder made = giveMadeFolderRights(temporary, parent.st_gid, mode);
        if (made != MadeFolder::Given) {
            // What another put in its place is left as it stands.
            const int error = errno;
            if (made == MadeFolder::Failed) {
                static_cast<void>(::rmdir(temporary.constData()));
            }
            errno = error;
            return false;
        }
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, name.constData(),
                        RENAME_NOREPLACE) == 0) {
            return true;
        }
        const int error = errno;
        static_cast<void>(::rmdir(temporary.constData()));
        if (error == EEXIST) {
            return existingFolder(name);
        }
        if (error != EINVAL && error != ENOSYS) {
            errno = error;
            return false;
        }
        // A file system that cannot refuse to replace a name: the folder is made under its own.
    }
    if (::mkdir(name.constData(), mode & 0777) != 0) {
        return errno == EEXIST && existingFolder(name);
    }
    switch (giveMadeFolderRights(name, parent.st_gid, mode)) {
    case MadeFolder::Given:
        return true;
    case MadeFolder::Failed:
        return false;
    case MadeFolder::Replaced:
        // Something else stands in its place now: it keeps its rights.
        return existingFolder(name);
    }
    return false;
}

bool makeSiteFolders(const QString& path) {
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    qsizetype from = 1;
    for (;;) {
        const qsizetype slash = cleaned.indexOf(u'/', from);
        const QString level = slash < 0 ? cleaned : cleaned.left(slash);
        struct stat st {};
        if (::stat(QFile::encodeName(level).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                errno = ENOTDIR;
                return false;
            }
        } else if (errno != ENOENT || !makeSiteFolder(level)) {
            return false;
        }
        if (slash < 0) {
            return true;
        }
        from = slash + 1;
    }
}

QString currentUserName() {
    const uid_t uid = ::geteuid();
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(uid);
}

QString groupName(gid_t gid) {
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return QString::fromLocal8Bit(found->gr_name);
    }
    return QString::number(gid);
}

bool isRightsRefusal(int error) {
    return error == EACCES || error == EPERM;
}

} // namespace platform::win

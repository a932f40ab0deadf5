#include "platform/win/site_group.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace platform::win {

void shareWithGroup(int fd, const QString& groupOf, mode_t mode) {
    struct stat source {};
    if (!groupOf.isEmpty() && ::stat(QFile::encodeName(groupOf).constData(), &source) == 0) {
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), source.st_gid));
    }
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_mode & mode) != mode) {
        static_cast<void>(::fchmod(fd, (made.st_mode & 07777) | mode));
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

bool makeSiteFolder(const QString& path) {
    const QString cleaned = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(cleaned);
    struct stat parent {};
    if (::stat(QFile::encodeName(QFileInfo(cleaned).path()).constData(), &parent) != 0) {
        return false;
    }
    // Made for its owner alone until it has its group and mode: no other user enters it sooner
    // than it should.
    if (::mkdir(name.constData(), 0700) != 0) {
        const int error = errno;
        struct stat existing {};
        if (error == EEXIST && ::stat(name.constData(), &existing) == 0) {
            if (S_ISDIR(existing.st_mode)) {
                return true;
            }
            errno = ENOTDIR;
            return false;
        }
        errno = error;
        return false;
    }
    // Only a member of the group may give it; the folder is still ours without it. The sticky
    // bit is not taken over: in such a folder another station could not replace a file whole.
    static_cast<void>(::chown(name.constData(), static_cast<uid_t>(-1), parent.st_gid));
    static_cast<void>(::chmod(name.constData(), (parent.st_mode & 07777 & ~S_ISVTX) | S_IRWXU));
    return true;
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

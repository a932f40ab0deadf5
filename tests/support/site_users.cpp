/*
 * Builds the steps by which a root child process turns into one of the site's users, and gives a
 * folder tree the owner, group and modes of a shared site. The returned closures hold copies of
 * the group and mask, so they may outlive the SiteUsers they came from. The tree functions report
 * trouble as non-fatal test failures and carry on.
 */
#include "site_users.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace testsupport {

std::function<void()> SiteUsers::becomeFirst() const {
    return [site = siteGroup, mask = firstMask] {
        ::umask(mask);
        const gid_t further[] = {site};
        // The user changes last: once setuid has given up root, the process could no longer set
        // its groups. setgroups replaces the whole list, so none of root's further groups remain.
        if (::setgroups(1, further) != 0 || ::setgid(ownGroup) != 0 || ::setuid(firstUser) != 0) {
            ::_exit(127);
        }
    };
}

std::function<void()> SiteUsers::becomeOther() const {
    return [site = siteGroup, mask = otherMask] {
        ::umask(mask);
        // The site's group is the primary one here, so new files get it even in a folder without
        // the set-group-ID bit.
        if (::setgroups(0, nullptr) != 0 || ::setgid(site) != 0 || ::setuid(otherUser) != 0) {
            ::_exit(127);
        }
    };
}

std::function<void()> SiteUsers::becomeOutsider() const {
    return [mask = otherMask] {
        ::umask(mask);
        if (::setgroups(0, nullptr) != 0 || ::setgid(outsideGroup) != 0 ||
            ::setuid(outsideUser) != 0) {
            ::_exit(127);
        }
    };
}

bool giveTreeToGroup(const QString& folder, gid_t group, mode_t folderMode, mode_t fileMode) {
    const auto give = [group](const QString& path, mode_t mode) {
        const QByteArray name = QFile::encodeName(path);
        // Ownership comes first because changing it can clear set-ID bits that the chmod then
        // sets.
        const bool given =
            ::lchown(name.constData(), 0, group) == 0 && ::chmod(name.constData(), mode) == 0;
        EXPECT_TRUE(given) << path.toStdString();
        return given;
    };
    bool given = give(folder, folderMode);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // chmod follows links, so a link would change its target, perhaps outside the tree.
        if (it.fileInfo().isSymLink()) {
            continue;
        }
        // `give` stands left of `&&` so that later entries are still handled after a failure.
        given = give(path, it.fileInfo().isDir() ? folderMode : fileMode) && given;
    }
    return given;
}

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

} // namespace testsupport

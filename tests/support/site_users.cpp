#include "site_users.h"

#include <QFile>

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace testsupport {

std::function<void()> SiteUsers::becomeFirst() const {
    return [site = siteGroup, mask = firstMask] {
        ::umask(mask);
        const gid_t further[] = {site};
        if (::setgroups(1, further) != 0 || ::setgid(ownGroup) != 0 || ::setuid(firstUser) != 0) {
            ::_exit(127);
        }
    };
}

std::function<void()> SiteUsers::becomeOther() const {
    return [site = siteGroup, mask = otherMask] {
        ::umask(mask);
        if (::setgroups(0, nullptr) != 0 || ::setgid(site) != 0 || ::setuid(otherUser) != 0) {
            ::_exit(127);
        }
    };
}

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

} // namespace testsupport

#pragma once

#include <QString>
#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

#include "child_protocol.h"

namespace testsupport {

// The users of a site that stations of several users share, for stations run as real child
// processes of their own users. The first station's user has a primary group of its own and the
// site's group as a further group; the other station's user is only in the site's group; a user
// outside it (an account set up wrong) has only a group of its own. Each test names the site's
// group and the masks under which its stations make files (the outsider's is the other's).
struct SiteUsers {
    gid_t siteGroup;
    mode_t firstMask;
    mode_t otherMask = 022;

    static constexpr gid_t ownGroup = kNobody - 2;
    static constexpr uid_t firstUser = kNobody;
    static constexpr uid_t otherUser = kNobody - 1;
    static constexpr uid_t outsideUser = kNobody - 3;
    static constexpr gid_t outsideGroup = kNobody - 3;

    // What a child runs between fork and exec to become that station's user; a child that
    // cannot become the user ends at once.
    std::function<void()> becomeFirst() const;
    std::function<void()> becomeOther() const;
    std::function<void()> becomeOutsider() const;
};

// Gives `folder` and everything in it to root and the site's group `group`, as an administrator
// lays out a shared site: each folder `folderMode` (02770 where new files should take the group,
// 0770 where not), each file `fileMode`. False, with a test failure, when one could not be given.
bool giveTreeToGroup(const QString& folder, gid_t group, mode_t folderMode, mode_t fileMode = 0660);

// The status of the file at `path`, following links; a test failure (and zeroes) when it fails.
struct stat statOf(const QString& path);

} // namespace testsupport

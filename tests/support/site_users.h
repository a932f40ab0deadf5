#pragma once

#include <QString>
#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

#include "child_protocol.h"

namespace testsupport {

// The users of a site that stations of several users share, for stations run as real child
// processes of their own users. The first station's user has a primary group of its own and the
// site's group as a further group; the other station's user is only in the site's group. Each
// test names the site's group and the masks under which its stations make files.
struct SiteUsers {
    gid_t siteGroup;
    mode_t firstMask;
    mode_t otherMask = 022;

    static constexpr gid_t ownGroup = kNobody - 2;
    static constexpr uid_t firstUser = kNobody;
    static constexpr uid_t otherUser = kNobody - 1;

    // What a child runs between fork and exec to become that station's user; a child that
    // cannot become the user ends at once.
    std::function<void()> becomeFirst() const;
    std::function<void()> becomeOther() const;
};

// The status of the file at `path`, following links; a test failure (and zeroes) when it fails.
struct stat statOf(const QString& path);

} // namespace testsupport

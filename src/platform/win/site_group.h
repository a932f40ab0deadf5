#pragma once

#include <QString>
#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

// The rights of the files and folders that the stations of a site share. A site that several
// users share lies in folders of one group, the site's: every file and folder the program makes
// there is for that group (its folder's group, read and write for it whatever the process's
// mask), and every file it rewrites keeps the group and the mode it had.
namespace platform::win {

// The mode of a file that every station of the site's group opens: read and write for its owner
// and the group, whatever the process's mask.
inline constexpr mode_t kSharedFileMode = 0660;

// Gives a file this process has just made the group of `groupOf` (the file it guards, or the
// folder it lies in) and adds `mode` to the bits the mask left, less the others' write, which no
// file of the site ever gives. A process that may not give that group keeps its own: the mode is
// still set.
void shareWithGroup(int fd, const QString& groupOf, mode_t mode = kSharedFileMode);

// Gives `fd`, a file this process made to replace the file that `old` describes, that file's
// owner and group where the process may: root gives both, any other user only a group it is in.
// False when the group could not be given (errno says why); the owner is kept only by root.
[[nodiscard]] bool keepOwnerAndGroup(int fd, const struct stat& old);
// Why a replacement was refused when `keepOwnerAndGroup` could not give it the group `gid`.
[[nodiscard]] QString groupNotKept(gid_t gid);

// Makes the folder at the native path `path`, whose parent exists, with the group and the mode of
// its parent (the site's folder: open to the site's group when that folder is, and giving new
// files its group when it does, whatever the process's mask), read, write and passing for its
// owner; never a folder where only the owner of a file may remove it. The folder gets its name
// only once it has its group and mode, so another member making it at the same moment may enter
// it at once; its rights are changed through a descriptor of the folder made, never by name. True
// when the folder is there, made now or before; false with errno set.
[[nodiscard]] bool makeSiteFolder(const QString& path);
// Told each folder `makeSiteFolder` made, by the name it holds, before its rights are changed (a
// test puts something else in its place there); an empty function stops it.
void setFolderMadeObserver(std::function<void(const QString&)> observer);
// Makes every missing folder of the native path `path`, each as `makeSiteFolder` does.
[[nodiscard]] bool makeSiteFolders(const QString& path);

// The name of the user this process runs as, or its number when it has none.
[[nodiscard]] QString currentUserName();
// The name of the group `gid`, or its number when it has none.
[[nodiscard]] QString groupName(gid_t gid);

// Whether the system's error `error` is a refusal for want of rights.
[[nodiscard]] bool isRightsRefusal(int error);

} // namespace platform::win

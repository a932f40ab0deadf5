#pragma once

#include <QFile>
#include <QString>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace platformtest {

// Sets the times of a file (a link itself, not what it names) back an hour: as written by a
// process that ran before the one under test. False when the system refuses.
inline bool backdate(const QString& path) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}

} // namespace platformtest

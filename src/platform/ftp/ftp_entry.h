#pragma once

#include <QString>

namespace platform::ftp {

// The attribute bits of a listed entry: a symbolic link, then read, write and execute for the
// owner, the group and the others.
inline constexpr int kAttributeLink = 0x1000;

struct FtpEntry {
    QString name;
    qint64 size = 0;
    // The date as the server sent it.
    QString date;
    QString owner;
    QString group;
    int attributes = 0;
    bool isFolder = false;

    friend bool operator==(const FtpEntry&, const FtpEntry&) = default;
};

} // namespace platform::ftp

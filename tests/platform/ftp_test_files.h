#pragma once

// The local files a test uploads or compares, and the server's home folder as the test sees it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "ftp_server.h"

namespace ftptest {

// Writes `bytes` to `path` and gives the path back; a write that fails fails the test.
inline QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The names of the server's home folder, temporary ones included.
inline QStringList homeNames(const testsupport::FtpServer& server) {
    return QDir(server.home()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace ftptest

#pragma once

// The local files a test uploads or compares, and the server's home folder as the test sees it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>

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

// Runs `action` once `seen` holds, looking every 5 ms from the event loop that a pending call of
// the session runs: a test acts on a state it waited for, never after a pause.
class WhenSeen {
public:
    WhenSeen(std::function<bool()> seen, std::function<void()> action) {
        QObject::connect(&poll_, &QTimer::timeout,
                         [this, seen = std::move(seen), action = std::move(action)] {
                             if (!done_ && seen()) {
                                 done_ = true;
                                 poll_.stop();
                                 action();
                             }
                         });
        poll_.start(5);
    }
    [[nodiscard]] bool done() const { return done_; }

private:
    QTimer poll_;
    bool done_ = false;
};

// Runs `action` once the server's log holds `text`.
class WhenLogged : public WhenSeen {
public:
    WhenLogged(const testsupport::FtpServer& server, const QString& text,
               std::function<void()> action)
        : WhenSeen([&server, text] { return server.log().contains(text); }, std::move(action)) {}
};

// No text a user reads holds the library's words or a system error number, nor says a folder
// could not be checked.
inline void expectNoSystemText(const QStringList& texts) {
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(QStringLiteral("errno")) ||
                     text.contains(QStringLiteral("response reading")) ||
                     text.contains(QStringLiteral("Timeout was reached")) ||
                     text.contains(QStringLiteral("could not be checked")))
            << text.toStdString();
    }
}

} // namespace ftptest

/*
 * Uploads local files through an FtpSession to a test server and judges the outcome on the
 * server's own disk, not just by the returned status. The tests share one path: start the server,
 * prepare its home folder, connect, upload, then look at the files left there or at the command
 * log. Successful uploads are compared with their source by fingerprint. Failed ones must leave
 * the server's files as they were, with no partial file beside them.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ftp_server.h"
#include "platform/ftp/ftp_session.h"
#include "qt_print.h"

using platform::ftp::FtpSession;
using platform::ftp::FtpStatus;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;

namespace {

// The size is also the seed, so a failing run can be repeated with the same content. The generator
// fills whole 32-bit words: 4096 bytes are 1024 of them.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A file's size and digest: equal files give equal texts, and a failure stays short.
QString fingerprint(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // This text can't equal a size and digest, so a file that was never stored fails the
        // comparison with its source.
        return QStringLiteral("missing");
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::number(file.size()) + u' ' + QString::fromLatin1(hash.result().toHex());
}

// Opening for writing empties an existing file first. A short write counts as a failure, and the
// file is closed on return, before anyone reads it back.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// GoogleTest builds a new fixture for each test, so the local folder starts empty every time, but
// passes of a loop inside one test share it.
class FtpUpload : public testing::Test {
protected:
    QString localFile(const QString& name, qsizetype size) {
        const QString path = local.filePath(name);
        // EXPECT, since a function that returns a value can't use ASSERT.
        EXPECT_TRUE(writeBytes(path, randomBytes(size)));
        return path;
    }

    void replaceOlderFile(const FtpServerOptions& options);

    QTemporaryDir local;
    // The space, the accent and the # are characters that a URL can't carry unescaped; a bare #
    // would cut the path there.
    const QString shows = QStringLiteral("Mes émissions #2");
};

TEST_F(FtpUpload, StoresAWholeFileAndReportsRisingProgress) {
    // The server reads 20 MB in a few seconds, long enough for progress to show.
    FtpServerOptions options;
    // 20 MiB at 5 MiB/s takes about 4 s.
    options.uploadBytesPerSecond = 5 * 1024 * 1024;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(QDir(server.home()).mkpath(shows));
    const QString source = localFile(QStringLiteral("son.mp3"), 20 * 1024 * 1024);
    FtpSession session;
    // Connected before the upload starts, since a spy records just the signals sent after it
    // exists.
    QSignalSpy progress(&session, &FtpSession::progress);
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok);
    ASSERT_EQ(session.changeFolder(shows), FtpStatus::Ok);
    ASSERT_EQ(session.upload(source, QStringLiteral("Été #1.mp3")), FtpStatus::Ok)
        << session.lastError().toStdString();

    const QString stored = server.home() + u'/' + shows + QStringLiteral("/Été #1.mp3");
    EXPECT_EQ(fingerprint(stored), fingerprint(source));
    // The exact list also proves that no temporary name stays beside the finished file.
    EXPECT_EQ(QDir(server.home() + u'/' + shows).entryList(QDir::Files),
              QStringList{QStringLiteral("Été #1.mp3")});
    // Fatal, because first() below needs a non-empty list.
    ASSERT_GE(progress.size(), 2);
    EXPECT_LT(progress.first()[0].toLongLong(), 20 * 1024 * 1024);
    // Starts below zero so that a first report of 0 bytes passes. Equal neighbours are accepted; a
    // step back is not. After the loop it holds the last report, which must be the full size.
    qint64 previous = -1;
    for (const QList<QVariant>& signal : progress) {
        EXPECT_GE(signal[0].toLongLong(), previous);
        EXPECT_EQ(signal[1].toLongLong(), 20 * 1024 * 1024);
        previous = signal[0].toLongLong();
    }
    EXPECT_EQ(previous, 20 * 1024 * 1024);
}

TEST_F(FtpUpload, ReplacesAnOlderFileAndTakesAbsoluteNames) {
    for (const bool renameOver : {true, false}) {
        SCOPED_TRACE(renameOver ? "rename replaces" : "rename refused onto a file");
        FtpServerOptions options;
        options.noRenameOver = !renameOver;
        // A fatal failure in the helper returns from the helper alone, so the second pass still
        // runs.
        replaceOlderFile(options);
    }
}

void FtpUpload::replaceOlderFile(const FtpServerOptions& options) {
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(QDir(server.home()).mkpath(shows));
    const QString stored = server.home() + u'/' + shows + QStringLiteral("/son.mp3");
    // Five bytes against the 4096 uploaded: if the old file stayed, the sizes alone would tell
    // them apart.
    ASSERT_TRUE(writeBytes(stored, "older"));
    const QString source = localFile(QStringLiteral("son.mp3"), 4096);
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok);
    ASSERT_EQ(session.upload(source, u'/' + shows + QStringLiteral("/son.mp3")), FtpStatus::Ok)
        << session.lastError().toStdString();
    EXPECT_EQ(fingerprint(stored), fingerprint(source));
    // The absolute name must reach the other folder without moving the session there.
    EXPECT_EQ(session.currentFolder(), QStringLiteral("/"));
    EXPECT_EQ(QDir(server.home() + u'/' + shows).entryList(QDir::Files),
              QStringList{QStringLiteral("son.mp3")});
    // DELE is expected exactly when the server refuses to rename onto an existing file; otherwise
    // the rename replaces it and nothing is deleted.
    EXPECT_EQ(server.log().contains(QStringLiteral("<- DELE")), options.noRenameOver);
}

TEST_F(FtpUpload, AFailedUploadLeavesNoPartOnTheServer) {
    struct Case {
        const char* name;
        FtpServerOptions options;
        const char* remoteName;
        FtpStatus status;
        const char* errorStart;
    };
    FtpServerOptions readOnly;
    readOnly.readOnly = true;
    FtpServerOptions refusing;
    refusing.refuseStore = true;
    FtpServerOptions cutting;
    // Of the 24 MiB sent, the server reads 1 MiB and then stops, so the upload stalls until the
    // session's time-out.
    cutting.stopReadingAfterBytes = 1024 * 1024;
    const Case cases[] = {
        {"missing folder", {}, "absent/son.mp3", FtpStatus::FolderRefused, "550 "},
        {"read-only user", readOnly, "son.mp3", FtpStatus::ServerRefused, "550 "},
        {"full disk", refusing, "son.mp3", FtpStatus::ServerRefused,
         "452 Insufficient storage space."},
        {"server stops reading", cutting, "son.mp3", FtpStatus::TimedOut, ""},
    };
    const QString source = localFile(QStringLiteral("son.mp3"), 24 * 1024 * 1024);
    const QString older = fingerprint(localFile(QStringLiteral("older.mp3"), 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServer server(c.options);
        ASSERT_TRUE(server.started());
        // QFile::copy refuses an existing target, so this also checks that the new server's home
        // has no son.mp3 yet. The older file is there to show that a failed upload doesn't damage
        // what it would have replaced.
        ASSERT_TRUE(QFile::copy(local.filePath(QStringLiteral("older.mp3")),
                                server.home() + QStringLiteral("/son.mp3")));
        FtpSession session;
        // A time-out of 2 s keeps the stalled case short.
        ASSERT_EQ(session.connectTo(server.settings(2)), FtpStatus::Ok);
        EXPECT_EQ(session.upload(source, QString::fromUtf8(c.remoteName)), c.status);
        EXPECT_TRUE(session.lastError().startsWith(QString::fromUtf8(c.errorStart)))
            << session.lastError().toStdString();
        EXPECT_FALSE(session.lastError().isEmpty());
        EXPECT_EQ(QDir(server.home()).entryList(QDir::Files),
                  QStringList{QStringLiteral("son.mp3")});
        EXPECT_EQ(fingerprint(server.home() + QStringLiteral("/son.mp3")), older);
    }
}

// A line break ends an FTP command, so this name, sent as it is, would become a STOR followed by a
// DELE of keep.mp3. The log shows that neither was sent, and the surviving file that nothing was
// deleted.
TEST_F(FtpUpload, RemoteNamesThatWouldEndTheCommandFailBeforeSending) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(writeBytes(server.home() + QStringLiteral("/keep.mp3"), "kept"));
    const QString source = localFile(QStringLiteral("son.mp3"), 100);
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok);
    EXPECT_EQ(session.upload(source, QStringLiteral("x.mp3\r\nDELE keep.mp3")), FtpStatus::BadName);
    EXPECT_FALSE(server.log().contains(QStringLiteral("STOR")));
    EXPECT_FALSE(server.log().contains(QStringLiteral("DELE")));
    EXPECT_EQ(QDir(server.home()).entryList(QDir::Files), QStringList{QStringLiteral("keep.mp3")});
}

TEST_F(FtpUpload, AMissingLocalFileFailsWithoutSending) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok);
    // The session is connected, so the failure comes from the absent source and must be found
    // before any STOR.
    EXPECT_EQ(session.upload(local.filePath(QStringLiteral("absent.mp3")), QStringLiteral("a.mp3")),
              FtpStatus::LocalFileError);
    EXPECT_FALSE(server.log().contains(QStringLiteral("STOR")));
}

} // namespace

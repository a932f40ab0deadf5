// Uploads and listings against a server made to misbehave: refused renames, files kept short,
// silences, endless listings and hostile texts. Nothing published is lost, nothing short is
// published, and no wait holds the window's events.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "distinct_bytes.h"
#include "ftp_server.h"
#include "ftp_test_files.h"
#include "platform/ftp/ftp_session.h"
#include "qt_print.h"

using ftptest::homeNames;
using ftptest::readFile;
using ftptest::writeFile;
using platform::ftp::FtpEntry;
using platform::ftp::FtpSession;
using platform::ftp::FtpStatus;
using testsupport::FtpServer;

namespace {

// The time-out of the silent-server test. A wait that froze the window would hold the test's timer
// for the whole time-out (or the 3 s of the goodbye): half of it is far beyond what a busy
// machine's scheduling makes of a timer (a 10 ms timer ran 1.2 s late once, in a sanitized build
// beside more than 3 busy processes a processor; a few ms quiet), and below what the fault makes.
constexpr int kSilenceTimeoutSeconds = 4;
constexpr qint64 kAllowedLatenessMs = kSilenceTimeoutSeconds * 1000 / 2;

// How late a 10 ms timer of the test ran at worst while it lived.
class LateTimer {
public:
    LateTimer() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            latest_ = std::max(latest_, now - last_ - kIntervalMs);
            last_ = now;
        });
        timer_.start(kIntervalMs);
    }
    qint64 worstLateness() const {
        return std::max(latest_, clock_.elapsed() - last_ - kIntervalMs);
    }

private:
    static constexpr int kIntervalMs = 10;
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 latest_ = 0;
};

// Resident memory of this process, in bytes.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

} // namespace

// The server refuses to rename the new file onto the published one: the published file, moved
// aside meanwhile, is back whole under its name, nothing temporary is left, the error gives the
// server's refusal, and once the server allows it the next upload replaces the file.
TEST(FtpFaults, ARefusedRenameKeepsThePublishedFile) {
    for (const int code : {553, 550}) {
        SCOPED_TRACE(code);
        FtpServer server;
        ASSERT_TRUE(server.started());
        const QByteArray published = testsupport::distinctBytes(5000, 1);
        writeFile(server.home() + QStringLiteral("/feed.xml"), published);
        QTemporaryDir local;
        const QByteArray fresh = testsupport::distinctBytes(7000, 2);
        const QString source = writeFile(local.filePath(QStringLiteral("feed.xml")), fresh);
        server.setFaults({{QStringLiteral("rename_part_code"), code}});
        FtpSession session;
        ASSERT_EQ(session.connectTo(server.settings(5)), FtpStatus::Ok);

        EXPECT_NE(session.upload(source, QStringLiteral("feed.xml")), FtpStatus::Ok);
        EXPECT_TRUE(session.lastError().startsWith(QString::number(code)))
            << session.lastError().toStdString();
        EXPECT_TRUE(readFile(server.home() + QStringLiteral("/feed.xml")) == published);
        EXPECT_EQ(homeNames(server), QStringList{QStringLiteral("feed.xml")});

        server.setFaults({});
        EXPECT_EQ(session.upload(source, QStringLiteral("feed.xml")), FtpStatus::Ok)
            << session.lastError().toStdString();
        EXPECT_TRUE(readFile(server.home() + QStringLiteral("/feed.xml")) == fresh);
        EXPECT_EQ(homeNames(server), QStringList{QStringLiteral("feed.xml")});
    }
}

// A server that cannot rename over a file at all (the older file is moved aside, the new one
// renamed in, the older one deleted) still gets each new version.
TEST(FtpFaults, AServerThatNeverRenamesOverAFileGetsTheNewVersion) {
    testsupport::FtpServerOptions options;
    options.noRenameOver = true;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    writeFile(server.home() + QStringLiteral("/sound.mp3"), testsupport::distinctBytes(3000, 3));
    QTemporaryDir local;
    const QByteArray fresh = testsupport::distinctBytes(4000, 4);
    const QString source = writeFile(local.filePath(QStringLiteral("sound.mp3")), fresh);
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings(5)), FtpStatus::Ok);
    EXPECT_EQ(session.upload(source, QStringLiteral("sound.mp3")), FtpStatus::Ok)
        << session.lastError().toStdString();
    EXPECT_TRUE(readFile(server.home() + QStringLiteral("/sound.mp3")) == fresh);
    EXPECT_EQ(homeNames(server), QStringList{QStringLiteral("sound.mp3")});
    // The published file never left its name but for the moment of the two renames.
    const QStringList renamedOnto =
        FtpServer::commandArguments(server.log(), QStringLiteral("RNTO"));
    EXPECT_EQ(renamedOnto.mid(renamedOnto.size() - 2),
              (QStringList{QStringLiteral("/sound.mp3.previous"), QStringLiteral("/sound.mp3")}));
}

// A server that keeps part of the data and says the file is stored: nothing reaches the final
// name, the temporary file goes, and with the server made good the file goes whole. SIZE
// answers, or the listing where the server refuses SIZE.
TEST(FtpFaults, AFileTheServerKeptShortIsNeverPublished) {
    struct Case {
        int keptBytes;
        bool sizeRefused;
    };
    for (const Case c : {Case{0, false}, Case{1000, false}, Case{1000, true}, Case{19999, true}}) {
        SCOPED_TRACE(testing::Message() << c.keptBytes << (c.sizeRefused ? " listing" : " SIZE"));
        FtpServer server;
        ASSERT_TRUE(server.started());
        QTemporaryDir local;
        const QByteArray bytes = testsupport::distinctBytes(20000, 5);
        const QString source = writeFile(local.filePath(QStringLiteral("ep.mp3")), bytes);
        QJsonObject faults{{QStringLiteral("keep_bytes"), c.keptBytes}};
        if (c.sizeRefused) {
            faults.insert(QStringLiteral("refuse_size"), true);
        }
        server.setFaults(faults);
        FtpSession session;
        ASSERT_EQ(session.connectTo(server.settings(5)), FtpStatus::Ok);

        EXPECT_EQ(session.upload(source, QStringLiteral("ep.mp3")), FtpStatus::TransferFailed);
        EXPECT_TRUE(session.lastError().contains(QString::number(c.keptBytes)))
            << session.lastError().toStdString();
        EXPECT_EQ(homeNames(server), QStringList());

        server.setFaults(c.sizeRefused ? QJsonObject{{QStringLiteral("refuse_size"), true}}
                                       : QJsonObject{});
        EXPECT_EQ(session.upload(source, QStringLiteral("ep.mp3")), FtpStatus::Ok)
            << session.lastError().toStdString();
        EXPECT_TRUE(readFile(server.home() + QStringLiteral("/ep.mp3")) == bytes);
    }
}

// A server that goes silent at any step: the window's timers keep running (never late by the
// frozen wait's whole time-out), the call ends within its time-out and a few seconds, and nothing
// is published. The goodbye to a silent
// server is given up after a few seconds.
TEST(FtpFaults, ASilentServerHoldsNothingUp) {
    struct Case {
        const char* fault;
        const char* silentCommand;
    };
    constexpr int kTimeoutSeconds = kSilenceTimeoutSeconds;
    for (const Case c :
         {Case{"silent_after_data", ""}, Case{"silent_on", "RNFR"}, Case{"silent_on", "RNTO"},
          Case{"silent_on", "SIZE"}, Case{"silent_on", "QUIT"}}) {
        SCOPED_TRACE(testing::Message() << c.fault << ' ' << c.silentCommand);
        FtpServer server;
        ASSERT_TRUE(server.started());
        QTemporaryDir local;
        const QString source = writeFile(local.filePath(QStringLiteral("ep.mp3")),
                                         testsupport::distinctBytes(20000, 6));
        server.setFaults(QStringLiteral("silent_on") == QLatin1String(c.fault)
                             ? QJsonObject{{QStringLiteral("silent_on"),
                                            QJsonArray{QString::fromLatin1(c.silentCommand)}}}
                             : QJsonObject{{QString::fromLatin1(c.fault), true}});
        FtpSession session;
        ASSERT_EQ(session.connectTo(server.settings(kTimeoutSeconds)), FtpStatus::Ok);
        LateTimer late;
        QElapsedTimer clock;
        clock.start();
        const bool quitOnly = QLatin1String(c.silentCommand) == QLatin1String("QUIT");
        if (quitOnly) {
            EXPECT_EQ(session.upload(source, QStringLiteral("ep.mp3")), FtpStatus::Ok);
            clock.restart();
            session.disconnectFromServer();
            EXPECT_FALSE(session.isConnected());
            EXPECT_LT(clock.elapsed(), 5000);
        } else {
            EXPECT_EQ(session.upload(source, QStringLiteral("ep.mp3")), FtpStatus::TimedOut)
                << session.lastError().toStdString();
            EXPECT_LT(clock.elapsed(), (kTimeoutSeconds + 6) * 1000);
            EXPECT_FALSE(QFile::exists(server.home() + QStringLiteral("/ep.mp3")));
        }
        EXPECT_LE(late.worstLateness(), kAllowedLatenessMs) << "ms late, the timer of the test";
    }
}

// An endless listing fails with its own text once it is longer than any folder, and the memory
// it took stays bounded.
TEST(FtpFaults, AnEndlessListingFailsWithinBoundedMemory) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    server.setFaults({{QStringLiteral("endless_listing"), true}});
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings(30)), FtpStatus::Ok);
    const qint64 before = residentBytes();
    QList<FtpEntry> entries;
    EXPECT_EQ(session.listCurrentFolder(entries), FtpStatus::Failed);
    EXPECT_TRUE(session.lastError().contains(QStringLiteral("listing is too long")))
        << session.lastError().toStdString();
    EXPECT_LT(residentBytes() - before, 512LL * 1024 * 1024);
    // The session is still of use.
    server.setFaults({});
    EXPECT_EQ(session.listCurrentFolder(entries), FtpStatus::Ok)
        << session.lastError().toStdString();
}

// The server's reply texts reach an error text with no byte that could end a log line or drive a
// terminal.
TEST(FtpFaults, ControlBytesInARefusalAreWrittenVisibly) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    server.setFaults({{QStringLiteral("refuse_store_suffix"), QStringLiteral(".part")},
                      {QStringLiteral("refuse_store_reply"),
                       QStringLiteral("452 No room\u0007\u001b[31m here\u0001")}});
    QTemporaryDir local;
    const QString source =
        writeFile(local.filePath(QStringLiteral("ep.mp3")), testsupport::distinctBytes(1000, 7));
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings(5)), FtpStatus::Ok);
    EXPECT_NE(session.upload(source, QStringLiteral("ep.mp3")), FtpStatus::Ok);
    const QString error = session.lastError();
    EXPECT_TRUE(error.startsWith(QStringLiteral("452 No room\\x07\\x1B[31m here\\x01")))
        << error.toStdString();
    for (const QChar ch : error) {
        EXPECT_TRUE(ch.unicode() >= 32 || ch == u'\t') << error.toStdString();
    }
}

// A folder whose name starts and ends with blanks is listed with them and can be entered.
TEST(FtpFaults, AFolderWithLeadingBlanksCanBeEntered) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    const QString name = QStringLiteral("  lead and trail  ");
    ASSERT_TRUE(QDir(server.home()).mkdir(name));
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings(5)), FtpStatus::Ok);
    QList<FtpEntry> entries;
    ASSERT_EQ(session.listCurrentFolder(entries), FtpStatus::Ok);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, name);
    EXPECT_EQ(session.changeFolder(entries[0].name), FtpStatus::Ok)
        << session.lastError().toStdString();
    EXPECT_EQ(session.currentFolder(), u'/' + name);
}

// A transfer that breaks part-way says why: the server's reply when it sent one, else what
// happened to this transfer's connection.
TEST(FtpFaults, AFailureMidFileSaysWhatHappened) {
    struct Case {
        const char* name;
        QJsonObject faults;
        const char* errorStart;
    };
    constexpr qint64 kAfter = 1024 * 1024;
    const Case cases[] = {
        {"full disk",
         {{QStringLiteral("fail_store_after"), kAfter},
          {QStringLiteral("fail_store_reply"), QStringLiteral("452 Disk full mid-file.")}},
         "452 Disk full mid-file."},
        {"control closed",
         {{QStringLiteral("close_control_after"), kAfter}},
         "The server closed the connection"},
    };
    QTemporaryDir local;
    const QString source = writeFile(local.filePath(QStringLiteral("big.mp3")),
                                     testsupport::distinctBytes(24 * 1024 * 1024, 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServer server;
        ASSERT_TRUE(server.started());
        server.setFaults(c.faults);
        FtpSession session;
        ASSERT_EQ(session.connectTo(server.settings(5)), FtpStatus::Ok);
        EXPECT_NE(session.upload(source, QStringLiteral("big.mp3")), FtpStatus::Ok);
        EXPECT_TRUE(session.lastError().startsWith(QString::fromLatin1(c.errorStart)))
            << session.lastError().toStdString();
        EXPECT_FALSE(QFile::exists(server.home() + QStringLiteral("/big.mp3")));
    }
}

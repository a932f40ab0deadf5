#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>

#include <gtest/gtest.h>

#include "ftp_server.h"
#include "platform/ftp/ftp_session.h"
#include "platform/win/session_end.h"
#include "qt_print.h"
#include "silent_listener.h"

using platform::ftp::FtpEntry;
using platform::ftp::FtpSession;
using platform::ftp::FtpSettings;
using platform::ftp::FtpStatus;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;

namespace {

FtpSettings silentServer(const testsupport::SilentListener& listener, int timeoutSeconds) {
    FtpSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = listener.port();
    settings.user = QStringLiteral("nobody");
    settings.password = QStringLiteral("nothing");
    settings.timeoutSeconds = timeoutSeconds;
    return settings;
}

QString bigFile(const QTemporaryDir& dir, qint64 size) {
    const QString path = dir.filePath(QStringLiteral("big.mp3"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(QByteArray(size, 'b')), size);
    return path;
}

TEST(FtpWait, ASilentServerFailsAfterTheTimeOut) {
    const testsupport::SilentListener listener;
    ASSERT_GT(listener.port(), 0);
    FtpSession session;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(session.connectTo(silentServer(listener, 2)), FtpStatus::TimedOut);
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_LE(clock.elapsed(), 4000);
    EXPECT_FALSE(session.lastError().isEmpty());
}

TEST(FtpWait, WindowEventsRunDuringTheWaitAndCancelEndsItAtOnce) {
    const testsupport::SilentListener listener;
    FtpSession session;
    QElapsedTimer clock;
    qint64 cancelledAt = -1;
    FtpStatus secondCall = FtpStatus::Ok;
    QTimer::singleShot(300, &session, [&] {
        secondCall = session.changeFolder(QStringLiteral("/"));
        cancelledAt = clock.elapsed();
        session.cancel();
    });
    clock.start();
    EXPECT_EQ(session.connectTo(silentServer(listener, 60)), FtpStatus::Cancelled);
    ASSERT_GE(cancelledAt, 0);
    EXPECT_LT(clock.elapsed() - cancelledAt, 1000);
    EXPECT_EQ(secondCall, FtpStatus::Busy);
    EXPECT_FALSE(session.isConnected());
}

TEST(FtpWait, TheSessionEndCancelsThePendingCall) {
    const testsupport::SilentListener listener;
    FtpSession session;
    QElapsedTimer clock;
    QTimer::singleShot(300, [] { platform::win::SessionEnd::requestEnd(SIGTERM); });
    clock.start();
    EXPECT_EQ(session.connectTo(silentServer(listener, 60)), FtpStatus::Cancelled);
    EXPECT_LT(clock.elapsed(), 1300);
    // Once the session is ending, no new call starts.
    clock.restart();
    EXPECT_EQ(session.connectTo(silentServer(listener, 60)), FtpStatus::Cancelled);
    EXPECT_LT(clock.elapsed(), 500);
    platform::win::SessionEnd::resetForTests();
}

TEST(FtpWait, ASlowUploadThatKeepsMovingIsNeverCut) {
    FtpServerOptions options;
    options.uploadBytesPerSecond = 200 * 1024;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    QTemporaryDir local;
    const QString source = bigFile(local, 3 * 1024 * 1024);
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings(2)), FtpStatus::Ok);
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticker.start(50);
    clock.start();
    EXPECT_EQ(session.upload(source, QStringLiteral("big.mp3")), FtpStatus::Ok)
        << session.lastError().toStdString();
    EXPECT_GT(clock.elapsed(), 4000);
    // The window's timers kept running through the whole upload, its end included: a loop held
    // by the transfer would show one gap as long as the upload (over 15 s); the bound leaves
    // room for a machine busy with other work.
    EXPECT_LT(longestGap, 3000);
    EXPECT_EQ(QFile(server.home() + QStringLiteral("/big.mp3")).size(), 3 * 1024 * 1024);
}

TEST(FtpWait, ACancelledUploadLeavesTheSessionUsable) {
    FtpServerOptions options;
    options.uploadBytesPerSecond = 200 * 1024;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    QTemporaryDir local;
    const QString source = bigFile(local, 3 * 1024 * 1024);
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok);
    QTimer::singleShot(500, &session, [&] { session.cancel(); });
    EXPECT_EQ(session.upload(source, QStringLiteral("big.mp3")), FtpStatus::Cancelled);
    EXPECT_FALSE(QFile::exists(server.home() + QStringLiteral("/big.mp3")));
    QList<FtpEntry> entries;
    EXPECT_EQ(session.listCurrentFolder(entries), FtpStatus::Ok)
        << session.lastError().toStdString();
}

} // namespace

namespace {

TEST(FtpWait, ASessionDestroyedDuringItsWaitEndsTheWait) {
    const testsupport::SilentListener listener;
    auto* session = new FtpSession;
    QTimer::singleShot(200, [session] { delete session; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(session->connectTo(silentServer(listener, 60)), FtpStatus::Cancelled);
    EXPECT_LT(clock.elapsed(), 1200);
}

} // namespace

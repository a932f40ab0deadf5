/*
 * Exercises the command side of an FTP session, without file transfers: login, failed connections,
 * folder changes, disconnecting, and names rejected before use. Most tests start their own local
 * server, connect with its settings, then check the returned status against the session's state,
 * its last error or the server's log. The log is what proves that something was never sent, which
 * a status alone cannot show.
 */
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "ftp_server.h"
#include "platform/ftp/ftp_session.h"
#include "qt_print.h"
#include "silent_listener.h"

using platform::ftp::FtpSession;
using platform::ftp::FtpStatus;
using testsupport::FtpServer;

namespace {

TEST(FtpSession, LogsInAndStartsInTheLoginFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok)
        << session.lastError().toStdString();
    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(session.currentFolder(), QStringLiteral("/"));
    EXPECT_TRUE(server.log().contains(QStringLiteral("session opened")));
    EXPECT_TRUE(server.log().contains(QStringLiteral("<- USER podcaster")));
}

TEST(FtpSession, WrongPasswordFailsWithTheServersRefusalAndNotThePassword) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    auto settings = server.settings();
    // An unusual text, so that finding it in the error message or the log can only mean the
    // password was copied there.
    settings.password = QStringLiteral("Wrong-Secret-77");
    FtpSession session;
    EXPECT_EQ(session.connectTo(settings), FtpStatus::LoginDenied);
    EXPECT_FALSE(session.isConnected());
    EXPECT_TRUE(session.lastError().startsWith(QStringLiteral("530 ")))
        << session.lastError().toStdString();
    EXPECT_FALSE(session.lastError().contains(settings.password));
    EXPECT_FALSE(server.log().contains(settings.password));
}

TEST(FtpSession, ClosedPortFailsAtOnce) {
    const testsupport::SilentListener closed(false);
    ASSERT_GT(closed.port(), 0);
    platform::ftp::FtpSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = closed.port();
    settings.timeoutSeconds = 30;
    FtpSession session;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(session.connectTo(settings), FtpStatus::CouldNotConnect);
    // The time-out is 30 seconds, so an end within 2 shows the refusal was reported as it came,
    // not waited out.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(session.lastError().isEmpty());
}

// A server at its connection limit answers 421 in place of its greeting: the refusal is said in
// the server's words, never as a time-out.
TEST(FtpSession, AConnectionRefusedWith421IsSaidInTheServersWords) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    const QString tooMany = QStringLiteral("421 Too many connections (2) from this IP");
    // The greeting is the first thing a server sends on a connection, so its replacement must be
    // in place before connectTo.
    server.setFaults({{QStringLiteral("greet_with"), tooMany}});
    FtpSession session;
    EXPECT_EQ(session.connectTo(server.settings()), FtpStatus::CouldNotConnect);
    EXPECT_EQ(session.lastError(), tooMany);
    EXPECT_FALSE(session.isConnected());
}

TEST(FtpSession, EntersFoldersByRelativeAndAbsoluteNames) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    // The name is hard on purpose: # starts the fragment in a URL, and the accented letter depends
    // on the encoding, so a name mishandled on the way would not match the folder on disk.
    const QString shows = QStringLiteral("Mes émissions #2");
    ASSERT_TRUE(QDir(server.home()).mkpath(shows + QStringLiteral("/matin")));
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok)
        << session.lastError().toStdString();
    ASSERT_EQ(session.changeFolder(shows), FtpStatus::Ok) << session.lastError().toStdString();
    EXPECT_EQ(session.currentFolder(), QStringLiteral("/") + shows);
    // Relative names resolve from the folder the previous call reached, so the order of these
    // steps matters: down into matin, up again by "..", then to the root by an absolute name.
    ASSERT_EQ(session.changeFolder(QStringLiteral("matin")), FtpStatus::Ok);
    EXPECT_EQ(session.currentFolder(), QStringLiteral("/") + shows + QStringLiteral("/matin"));
    ASSERT_EQ(session.changeFolder(QStringLiteral("..")), FtpStatus::Ok);
    EXPECT_EQ(session.currentFolder(), QStringLiteral("/") + shows);
    ASSERT_EQ(session.changeFolder(QStringLiteral("/")), FtpStatus::Ok);
    EXPECT_EQ(session.currentFolder(), QStringLiteral("/"));
    // One login for the whole walk: the connection is kept from call to call.
    EXPECT_EQ(server.log().count(QStringLiteral("<- USER")), 1);
}

TEST(FtpSession, MissingFolderFailsAndKeepsTheCurrentFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok)
        << session.lastError().toStdString();
    EXPECT_EQ(session.changeFolder(QStringLiteral("absent")), FtpStatus::FolderRefused);
    EXPECT_TRUE(session.lastError().startsWith(QStringLiteral("550 ")))
        << session.lastError().toStdString();
    // A refused change must leave the folder as it was, or later relative names would be resolved
    // from the wrong place.
    EXPECT_EQ(session.currentFolder(), QStringLiteral("/"));
}

TEST(FtpSession, DisconnectSaysQuit) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok)
        << session.lastError().toStdString();
    session.disconnectFromServer();
    EXPECT_FALSE(session.isConnected());
    EXPECT_TRUE(server.log().contains(QStringLiteral("<- QUIT"))) << server.log().toStdString();
    // Even the root gives NotConnected: a call after the disconnect does not log in again by
    // itself.
    EXPECT_EQ(session.changeFolder(QStringLiteral("/")), FtpStatus::NotConnected);
}

TEST(FtpSession, ServerNamesThatAreNotAHostSendNothing) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    const QString names[] = {QStringLiteral("127.0.0.1/x"), QStringLiteral("u@127.0.0.1"),
                             QStringLiteral("127.0.0.1 x"), QStringLiteral("127.0.0.1\r\n"),
                             QString()};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        auto settings = server.settings();
        settings.server = name;
        FtpSession session;
        EXPECT_EQ(session.connectTo(settings), FtpStatus::BadName);
        EXPECT_FALSE(session.isConnected());
    }
    EXPECT_FALSE(server.log().contains(QStringLiteral("session opened")));
}

TEST(FtpSession, FolderNamesThatWouldEndTheCommandFailBeforeSending) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    // The folder must exist for the final check to mean anything: sent as it is, "x\r\nRMD x"
    // would be a change to x followed by a command that removes x.
    ASSERT_TRUE(QDir(server.home()).mkpath(QStringLiteral("x")));
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok)
        << session.lastError().toStdString();
    EXPECT_EQ(session.changeFolder(QStringLiteral("x\r\nRMD x")), FtpStatus::BadName);
    EXPECT_EQ(session.changeFolder(QStringLiteral("x\nRMD x")), FtpStatus::BadName);
    EXPECT_FALSE(server.log().contains(QStringLiteral("RMD")));
    EXPECT_TRUE(QDir(server.home()).exists(QStringLiteral("x")));
}

} // namespace

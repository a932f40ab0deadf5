/*
 * Checks an FTP session's secure mode against a local test server with or without TLS. Each test
 * turns on `secure` in the settings, connects, then reads the server's log. The returned status
 * tells how the call ended; the log tells which commands went out, and so whether the login was
 * held back when encryption could not be agreed.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ftp_server.h"
#include "platform/ftp/ftp_session.h"
#include "qt_print.h"

using platform::ftp::FtpEntry;
using platform::ftp::FtpSession;
using platform::ftp::FtpStatus;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;

namespace {

class FtpSecure : public testing::Test {
protected:
    // The extra authority is set by a free function and not on a session, so it would outlive the
    // test; clearing it keeps the untrusted case from depending on which test ran before.
    void TearDown() override { platform::ftp::setExtraTrustedAuthority({}); }

    static FtpServerOptions tls() {
        FtpServerOptions options;
        options.tls = true;
        return options;
    }
};

TEST_F(FtpSecure, ATrustedServerGetsEverythingEncrypted) {
    FtpServer server(tls());
    ASSERT_TRUE(server.started());
    platform::ftp::setExtraTrustedAuthority(server.authorityFile());
    auto settings = server.settings();
    settings.secure = true;
    FtpSession session;
    ASSERT_EQ(session.connectTo(settings), FtpStatus::Ok) << session.lastError().toStdString();
    QTemporaryDir local;
    const QString source = local.filePath(QStringLiteral("son.mp3"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(300000, 's')), 300000);
    // The upload opens the file by its path, so the buffered bytes must be written out first.
    file.close();
    EXPECT_EQ(session.upload(source, QStringLiteral("son.mp3")), FtpStatus::Ok)
        << session.lastError().toStdString();
    QList<FtpEntry> entries;
    ASSERT_EQ(session.listCurrentFolder(entries), FtpStatus::Ok)
        << session.lastError().toStdString();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].size, 300000);
    const QString log = server.log();
    EXPECT_LT(log.indexOf(QStringLiteral("<- AUTH ")), log.indexOf(QStringLiteral("<- USER")));
    // PROT governs the data connections: P encrypts them, C leaves them clear. TLS on the command
    // channel alone would not cover the file or the listing.
    EXPECT_TRUE(log.contains(QStringLiteral("<- PROT P")));
    EXPECT_FALSE(log.contains(QStringLiteral("<- PROT C")));
}

TEST_F(FtpSecure, AnUntrustedCertificateFailsBeforeTheLogin) {
    FtpServer server(tls());
    ASSERT_TRUE(server.started());
    auto settings = server.settings();
    settings.secure = true;
    FtpSession session;
    EXPECT_EQ(session.connectTo(settings), FtpStatus::SecurityFailed);
    EXPECT_TRUE(session.lastError().contains(QStringLiteral("certificate")))
        << session.lastError().toStdString();
    EXPECT_TRUE(server.log().contains(QStringLiteral("<- AUTH ")));
    EXPECT_FALSE(server.log().contains(QStringLiteral("<- USER")));
}

TEST_F(FtpSecure, AServerWithoutTlsIsNeverSentTheLogin) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    auto settings = server.settings();
    settings.secure = true;
    FtpSession session;
    EXPECT_EQ(session.connectTo(settings), FtpStatus::SecurityFailed);
    EXPECT_FALSE(session.lastError().isEmpty());
    // An opened session proves the server was reached, so the absence of USER and PASS means the
    // session held them back.
    EXPECT_TRUE(server.log().contains(QStringLiteral("session opened")));
    EXPECT_FALSE(server.log().contains(QStringLiteral("<- USER")));
    EXPECT_FALSE(server.log().contains(QStringLiteral("<- PASS")));
}

} // namespace

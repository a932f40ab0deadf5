// The replacement of a published file against a server that refuses to rename over a file and is
// slow, away or cut at each step: a file stays under the published name, a slow server gets the
// time it needs, a session end ends the call within the time the program's end allows, and what a
// cut left aside gets its name back at the next connection.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>

#include "distinct_bytes.h"
#include "ftp_server.h"
#include "ftp_test_files.h"
#include "platform/ftp/ftp_session.h"
#include "platform/win/session_end.h"
#include "qt_print.h"

using ftptest::homeNames;
using ftptest::readFile;
using ftptest::WhenLogged;
using ftptest::writeFile;
using platform::ftp::FtpSession;
using platform::ftp::FtpStatus;
using testsupport::FtpServer;

namespace {

class FtpReplacement : public testing::Test {
protected:
    void SetUp() override {
        options.noRenameOver = true;
        server = std::make_unique<FtpServer>(options);
        ASSERT_TRUE(server->started());
        writeFile(server->home() + QStringLiteral("/feed.xml"), older);
        source = writeFile(local.filePath(QStringLiteral("feed.xml")), fresh);
    }
    void TearDown() override { platform::win::SessionEnd::resetForTests(); }
    QByteArray live() const { return readFile(server->home() + QStringLiteral("/feed.xml")); }

    testsupport::FtpServerOptions options;
    std::unique_ptr<FtpServer> server;
    QTemporaryDir local;
    const QByteArray older = testsupport::distinctBytes(5000, 21);
    const QByteArray fresh = testsupport::distinctBytes(7000, 22);
    QString source;
};

} // namespace

// A slow server, one that runs a rename late, or one away for a while right after the older file
// moved aside: the new file is in place at the call's end, with nothing left beside it. Each
// wait is longer than the two seconds the steps once had.
TEST_F(FtpReplacement, ASlowServerGetsTheTimeItNeeds) {
    struct Case {
        const char* name;
        const char* fault;
        QJsonObject entry;
    };
    const Case cases[] = {
        {"RNFR answered late", "delay_reply", FtpServer::timedFault(QStringLiteral("RNFR"), 2.5)},
        {"the rename-in run late", "run_late",
         FtpServer::timedFault(QStringLiteral("RNTO"), 2.5, QStringLiteral("/feed.xml"), 2)},
        {"away after the aside", "away_after",
         FtpServer::timedFault(QStringLiteral("RNTO"), 2.5, QStringLiteral(".previous"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        server->setFaults({{QString::fromLatin1(c.fault), QJsonArray{c.entry}}});
        FtpSession session;
        ASSERT_EQ(session.connectTo(server->settings(60)), FtpStatus::Ok);
        EXPECT_EQ(session.upload(source, QStringLiteral("feed.xml")), FtpStatus::Ok)
            << session.lastError().toStdString();
        EXPECT_TRUE(live() == fresh);
        EXPECT_EQ(homeNames(*server), QStringList{QStringLiteral("feed.xml")});
        EXPECT_TRUE(server->log().contains(QStringLiteral(" 2.5 s")) ||
                    server->log().contains(QStringLiteral("ran late")))
            << "the fault never came: " << server->log().toStdString();
    }
}

// A session end at each step of the replacement: the call ends within the seconds the program's
// end allows (a held step would otherwise wait for the minute of the connection's time-out), and
// once the server has run what it was given, a file is under the published name and nothing is
// left aside; where the server never answered, the next connection puts the older file back.
TEST_F(FtpReplacement, ASessionEndInEveryStateEndsTheCallInTime) {
    struct Case {
        const char* name;
        QJsonObject faults;
        // What the server's log shows once the state is reached.
        QString reached;
        // What the published name holds right after the call.
        enum { Older, Fresh, Healed } after;
        // An aside left beside the name before the call (empty: none).
        QByteArray leftover = {};
    };
    const auto timed = [](const char* fault, const QJsonObject& entry) {
        return QJsonObject{{QString::fromLatin1(fault), QJsonArray{entry}}};
    };
    const Case cases[] = {
        {"the leftover's deletion",
         {{QStringLiteral("silent_on_suffix"),
           QJsonObject{{QStringLiteral("DELE"), QStringLiteral(".previous")}}}},
         QStringLiteral("silent to DELE"),
         Case::Older,
         testsupport::distinctBytes(3000, 26)},
        {"the aside's reply awaited",
         timed("delay_reply",
               FtpServer::timedFault(QStringLiteral("RNTO"), 30, QStringLiteral(".previous"))),
         QStringLiteral("reply held"), Case::Fresh},
        {"the aside not yet run",
         timed("run_late",
               FtpServer::timedFault(QStringLiteral("RNTO"), 30, QStringLiteral(".previous"))),
         QStringLiteral("runs late: RNTO"), Case::Older},
        {"the rename-in unanswered",
         timed("run_late",
               FtpServer::timedFault(QStringLiteral("RNTO"), 30, QStringLiteral("/feed.xml"), 2)),
         QStringLiteral("runs late: RNTO"), Case::Older},
        {"the server away after the aside",
         timed("away_after",
               FtpServer::timedFault(QStringLiteral("RNTO"), 6, QStringLiteral(".previous"))),
         QStringLiteral("away: RNFR"), Case::Healed},
        {"the older file's deletion",
         timed("delay_reply",
               FtpServer::timedFault(QStringLiteral("DELE"), 30, QStringLiteral(".previous"), 1)),
         QStringLiteral("reply held"), Case::Fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (!c.leftover.isEmpty()) {
            writeFile(server->home() + QStringLiteral("/feed.xml.previous"), c.leftover);
        }
        server->setFaults(c.faults);
        FtpSession session;
        ASSERT_EQ(session.connectTo(server->settings(60)), FtpStatus::Ok);
        QElapsedTimer sinceEnd;
        const WhenLogged end(*server, c.reached, [&] {
            sinceEnd.start();
            platform::win::SessionEnd::requestEnd(SIGTERM);
        });
        const FtpStatus status = session.upload(source, QStringLiteral("feed.xml"));
        ASSERT_TRUE(end.done()) << server->log().toStdString();
        // The held steps together take at most 3 s of the 5 s the end allows.
        EXPECT_LT(sinceEnd.elapsed(), 4500) << server->log().toStdString();
        EXPECT_NE(status, FtpStatus::Ok) << session.lastError().toStdString();
        platform::win::SessionEnd::resetForTests();
        switch (c.after) {
        case Case::Older:
            EXPECT_TRUE(live() == older);
            break;
        case Case::Fresh:
            EXPECT_TRUE(live() == fresh);
            break;
        case Case::Healed:
            break;
        }
        if (c.after != Case::Healed) {
            EXPECT_EQ(readFile(server->home() + QStringLiteral("/feed.xml.previous")),
                      c.leftover.isEmpty() ? QByteArray("<missing>") : c.leftover);
            continue;
        }
        // The next send of the name finds the older file aside and puts it back before its own
        // file goes (the server answers again once what it was given has run); its own file
        // then replaces it.
        server->setFaults({});
        ASSERT_TRUE(QFile::exists(server->home() + QStringLiteral("/feed.xml.previous")));
        FtpSession next;
        QStringList notices;
        QObject::connect(&next, &FtpSession::notice, [&](const QString& text) { notices << text; });
        ASSERT_EQ(next.connectTo(server->settings(60)), FtpStatus::Ok);
        EXPECT_EQ(next.upload(source, QStringLiteral("feed.xml")), FtpStatus::Ok)
            << next.lastError().toStdString();
        EXPECT_TRUE(live() == fresh);
        EXPECT_EQ(homeNames(*server), QStringList{QStringLiteral("feed.xml")});
        EXPECT_EQ(notices, QStringList{QStringLiteral("A file left aside got its name back: "
                                                      "/feed.xml")});
    }
}

// A server that refuses to delete the older file: the first replacement says so and stands; the
// next one, kept from moving the published file aside by that leftover, names it.
TEST_F(FtpReplacement, ALeftoverTheServerKeepsIsNamed) {
    server->setFaults({{QStringLiteral("refuse_dele_suffix"), QStringLiteral(".previous")}});
    FtpSession session;
    QStringList notices;
    QObject::connect(&session, &FtpSession::notice, [&](const QString& text) { notices << text; });
    ASSERT_EQ(session.connectTo(server->settings(10)), FtpStatus::Ok);
    EXPECT_EQ(session.upload(source, QStringLiteral("feed.xml")), FtpStatus::Ok)
        << session.lastError().toStdString();
    EXPECT_TRUE(live() == fresh);
    EXPECT_EQ(notices, QStringList{QStringLiteral("The older file could not be deleted: "
                                                  "/feed.xml.previous: 550 Permission denied.")});

    const QByteArray third = testsupport::distinctBytes(6000, 24);
    writeFile(source, third);
    EXPECT_EQ(session.upload(source, QStringLiteral("feed.xml")), FtpStatus::ServerRefused);
    EXPECT_TRUE(session.lastError().contains(
        QStringLiteral("/feed.xml.previous is on the server and could not be deleted: 550 "
                       "Permission denied.")))
        << session.lastError().toStdString() << server->log().toStdString();
    EXPECT_TRUE(live() == fresh);
}

// A user's cancel while the older file is aside: the new file still takes the name.
TEST_F(FtpReplacement, ACancelDuringTheAsideStillPutsAFileUnderTheName) {
    server->setFaults({{QStringLiteral("delay_reply"),
                        QJsonArray{FtpServer::timedFault(QStringLiteral("RNTO"), 1,
                                                         QStringLiteral(".previous"))}}});
    FtpSession session;
    ASSERT_EQ(session.connectTo(server->settings(60)), FtpStatus::Ok);
    const WhenLogged cancel(*server, QStringLiteral("reply held"), [&] { session.cancel(); });
    EXPECT_EQ(session.upload(source, QStringLiteral("feed.xml")), FtpStatus::Cancelled);
    ASSERT_TRUE(cancel.done());
    EXPECT_TRUE(live() == fresh);
    EXPECT_FALSE(QFile::exists(server->home() + QStringLiteral("/feed.xml.previous")));
}

// A server that closes the control connection right after a stored file's reply, and takes no
// new connection: the error says what happened, never a stale system text, and nothing appears
// under the file's name.
TEST(FtpReplacementEnd, AControlConnectionClosedAfterTheStoreIsSaidPlainly) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    server.setFaults({{QStringLiteral("close_control_after_store"), true},
                      {QStringLiteral("refuse_connections_after_close"), true}});
    QTemporaryDir local;
    const QString source =
        writeFile(local.filePath(QStringLiteral("ep.mp3")), testsupport::distinctBytes(3000, 25));
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings(10)), FtpStatus::Ok);
    EXPECT_NE(session.upload(source, QStringLiteral("ep.mp3")), FtpStatus::Ok);
    // The partial file cannot be removed either, for the same reason.
    EXPECT_EQ(session.lastError(),
              QStringLiteral("The server closed the connection (the partial file could not be "
                             "removed: The server closed the connection)"))
        << server.log().toStdString();
    EXPECT_TRUE(server.log().contains(QStringLiteral("takes no new connection")))
        << server.log().toStdString();
    EXPECT_FALSE(QFile::exists(server.home() + QStringLiteral("/ep.mp3")));
}

// The server closes the connection after our goodbye, as it should: a connection to another
// server in the same call that then fails is not said to be a closed one.
TEST(FtpReplacementEnd, AGoodbyeIsNotTakenForAClosedConnection) {
    FtpServer first;
    ASSERT_TRUE(first.started());
    FtpServer gone;
    ASSERT_TRUE(gone.started());
    platform::ftp::FtpSettings settings = gone.settings();
    gone.stop();
    FtpSession session;
    ASSERT_EQ(session.connectTo(first.settings()), FtpStatus::Ok);
    EXPECT_EQ(session.connectTo(settings), FtpStatus::CouldNotConnect);
    EXPECT_TRUE(first.log().contains(QStringLiteral("<- QUIT"))) << first.log().toStdString();
    EXPECT_NE(session.lastError(), QStringLiteral("The server closed the connection"));
    EXPECT_FALSE(session.lastError().isEmpty());
}

// A server that closes the control connection right after the sound's stored reply (the session
// in the show's folder), then takes new connections, refuses them, or answers each with 421: the
// send goes on over a new
// connection or says why it cannot in words (the server's own for a 421), and so does the next
// name's send; no text is a system's (a stale errno, a reading failure, a time-out the server
// never made), and no folder is said to be one that cannot be checked.
TEST(FtpReplacementEnd, AControlConnectionClosedAfterTheSoundGivesNoSystemText) {
    const QString tooMany = QStringLiteral("421 Too many connections (2) from this IP");
    const QString closed = QStringLiteral("The server closed the connection");
    const struct {
        const char* name;
        QJsonObject faults;
        bool sent;
        QString error;
    } cases[] = {
        {"new connections taken", {}, true, {}},
        {"new connections refused",
         {{QStringLiteral("refuse_connections_after_close"), true}},
         false,
         closed + QStringLiteral(" (the partial file could not be removed: ") + closed + u')'},
        {"new connections answered 421",
         {{QStringLiteral("greet_with"), tooMany}},
         false,
         tooMany + QStringLiteral(" (the partial file could not be removed: ") + tooMany + u')'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServer server;
        ASSERT_TRUE(server.started());
        QTemporaryDir local;
        const QByteArray bytes = testsupport::distinctBytes(3000, 27);
        FtpSession session;
        QStringList notices;
        QObject::connect(&session, &FtpSession::notice,
                         [&](const QString& text) { notices << text; });
        // In the show's folder, as the publication page's listing leaves the connection.
        ASSERT_TRUE(QDir(server.home()).mkpath(QStringLiteral("podcast/journal")));
        ASSERT_EQ(session.connectTo(server.settings(10)), FtpStatus::Ok);
        ASSERT_EQ(session.changeFolder(QStringLiteral("/podcast/journal")), FtpStatus::Ok);
        QList<platform::ftp::FtpEntry> entries;
        ASSERT_EQ(session.listCurrentFolder(entries), FtpStatus::Ok);
        QJsonObject faults = c.faults;
        faults.insert(QStringLiteral("close_control_after_store"), true);
        server.setFaults(faults);
        const FtpStatus status = session.upload(
            writeFile(local.filePath(QStringLiteral("ep.mp3")), bytes), QStringLiteral("ep.mp3"));
        EXPECT_EQ(status == FtpStatus::Ok, c.sent) << session.lastError().toStdString();
        EXPECT_EQ(session.lastError(), c.error) << server.log().toStdString();
        EXPECT_TRUE(readFile(server.home() + QStringLiteral("/podcast/journal/ep.mp3")) ==
                    (c.sent ? bytes : QByteArray("<missing>")));
        QStringList texts{session.lastError()};
        (void)session.upload(writeFile(local.filePath(QStringLiteral("feed.xml")), bytes),
                             QStringLiteral("feed.xml"));
        texts << session.lastError() << notices;
        ftptest::expectNoSystemText(texts);
    }
}

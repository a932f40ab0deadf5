// A control connection the server drops in the middle of an upload or between two steps of a
// replacement, and names that end with a blank: the failure is said in words, a step that never
// reached the server goes again over a new connection, and a refused command is never read as
// done.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "distinct_bytes.h"
#include "ftp_server.h"
#include "ftp_test_files.h"
#include "platform/ftp/ftp_session.h"
#include "qt_print.h"

using ftptest::expectNoSystemText;
using ftptest::homeNames;
using ftptest::readFile;
using ftptest::writeFile;
using platform::ftp::FtpSession;
using platform::ftp::FtpStatus;
using testsupport::FtpServer;

namespace {

const QString kDropped = QStringLiteral("The server closed the connection during the transfer");

int countOf(const QStringList& list, const QString& value) {
    return static_cast<int>(list.count(value));
}

testsupport::FtpServerOptions refusingRenameOver() {
    testsupport::FtpServerOptions options;
    options.noRenameOver = true;
    return options;
}

// A server that refuses to rename over a file, holding an older "/feed.xml", and a session logged
// in to it that keeps what it notices, to send a fresh "feed.xml" there.
struct FeedOverAnOlderOne {
    FtpServer server{refusingRenameOver()};
    QTemporaryDir local;
    FtpSession session;
    QStringList notices;
    QByteArray fresh;
    QString source;

    // The two files, from `seed` on, and the login.
    void prepare(int seed) {
        ASSERT_TRUE(server.started());
        writeFile(server.home() + QStringLiteral("/feed.xml"),
                  testsupport::distinctBytes(5000, seed));
        fresh = testsupport::distinctBytes(7000, seed + 1);
        source = writeFile(local.filePath(QStringLiteral("feed.xml")), fresh);
        QObject::connect(&session, &FtpSession::notice,
                         [this](const QString& text) { notices << text; });
        ASSERT_EQ(session.connectTo(server.settings(10)), FtpStatus::Ok);
    }
    // Sends the fresh feed: it is published within the call, alone, with nothing noticed.
    void expectPublishedWithinTheCall() {
        EXPECT_EQ(session.upload(source, QStringLiteral("feed.xml")), FtpStatus::Ok)
            << session.lastError().toStdString() << server.log().toStdString();
        EXPECT_TRUE(readFile(server.home() + QStringLiteral("/feed.xml")) == fresh);
        EXPECT_EQ(homeNames(server), QStringList{QStringLiteral("feed.xml")});
        EXPECT_EQ(notices, QStringList());
    }
};

} // namespace

// The server closes the control connection right after it opened the sound's store (125/150),
// before the data ends, then takes new connections, refuses them, or answers them 421: the send
// fails in words, the temporary file goes over a new connection where there is one, and the next
// send, once the server is good again, stores the file whole.
TEST(FtpDroppedConnection, AControlConnectionClosedDuringTheTransferIsSaidInWords) {
    const QString tooMany = QStringLiteral("421 Too many connections (2) from this IP");
    const struct {
        const char* name;
        QJsonObject faults;
        // What the error says of the temporary file after the cause (empty: it was removed).
        QString partNote;
        // The server still takes connections after the fault is taken away.
        bool sentNext;
    } cases[] = {
        {"new connections taken", {}, {}, true},
        {"new connections refused",
         {{QStringLiteral("refuse_connections_after_close"), true}},
         QStringLiteral(" (the partial file could not be removed: The server closed the "
                        "connection)"),
         false},
        {"new connections answered 421",
         {{QStringLiteral("greet_with"), tooMany}},
         QStringLiteral(" (the partial file could not be removed: ") + tooMany + u')',
         true},
    };
    // A small file is all with the network when the server closes; a large one is cut mid-data.
    for (const auto& c : cases) {
        for (const qsizetype size : {qsizetype{3000}, qsizetype{8 * 1024 * 1024}}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(size);
            FtpServer server;
            ASSERT_TRUE(server.started());
            ASSERT_TRUE(QDir(server.home()).mkpath(QStringLiteral("podcast/journal")));
            QTemporaryDir local;
            const QByteArray bytes = testsupport::distinctBytes(size, 31);
            const QString source = writeFile(local.filePath(QStringLiteral("ep.mp3")), bytes);
            FtpSession session;
            QStringList notices;
            QObject::connect(&session, &FtpSession::notice,
                             [&](const QString& text) { notices << text; });
            ASSERT_EQ(session.connectTo(server.settings(10)), FtpStatus::Ok);
            ASSERT_EQ(session.changeFolder(QStringLiteral("/podcast/journal")), FtpStatus::Ok);
            QJsonObject faults = c.faults;
            faults.insert(QStringLiteral("close_control_on_opening"), QStringLiteral(".mp3.part"));
            server.setFaults(faults);
            EXPECT_NE(session.upload(source, QStringLiteral("ep.mp3")), FtpStatus::Ok);
            EXPECT_TRUE(server.log().contains(QStringLiteral("closes the control connection after "
                                                             "opening")))
                << server.log().toStdString();
            EXPECT_EQ(session.lastError(), kDropped + c.partNote) << server.log().toStdString();
            expectNoSystemText(QStringList{session.lastError()} + notices);
            const QString published = server.home() + QStringLiteral("/podcast/journal/ep.mp3");
            EXPECT_FALSE(QFile::exists(published));
            if (c.partNote.isEmpty()) {
                EXPECT_FALSE(QFile::exists(published + QStringLiteral(".part")));
            }
            if (!c.sentNext) {
                continue;
            }
            server.setFaults({});
            EXPECT_EQ(session.upload(source, QStringLiteral("ep.mp3")), FtpStatus::Ok)
                << session.lastError().toStdString();
            EXPECT_TRUE(readFile(published) == bytes);
        }
    }
}

// A server that refuses to rename over a file closes the control connection after its 250 to
// the move aside of the published file, or after its 250 to the rename-in: the step that follows
// found the connection dead before any of its commands reached the server, so it goes again over
// a new one, and the new file is published within the call; no command is sent twice.
TEST(FtpDroppedConnection, AStepThatNeverReachedTheServerGoesOverANewConnection) {
    const struct {
        const char* name;
        QJsonObject closeAfter;
    } cases[] = {
        {"after the move aside",
         FtpServer::timedFault(QStringLiteral("RNTO"), 0, QStringLiteral("/feed.xml.previous"))},
        {"after the rename-in",
         FtpServer::timedFault(QStringLiteral("RNTO"), 0, QStringLiteral("/feed.xml"), 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeedOverAnOlderOne scene;
        ASSERT_NO_FATAL_FAILURE(scene.prepare(32));
        scene.server.setFaults({{QStringLiteral("close_after"), QJsonArray{c.closeAfter}}});
        scene.expectPublishedWithinTheCall();
        const QString log = scene.server.log();
        EXPECT_TRUE(log.contains(QStringLiteral("closes the control connection")))
            << qPrintable(log);
        const QStringList renamedFrom = FtpServer::commandArguments(log, QStringLiteral("RNFR"));
        const QStringList renamedTo = FtpServer::commandArguments(log, QStringLiteral("RNTO"));
        const QStringList deleted = FtpServer::commandArguments(log, QStringLiteral("DELE"));
        EXPECT_EQ(countOf(renamedTo, QStringLiteral("/feed.xml.previous")), 1) << qPrintable(log);
        EXPECT_EQ(countOf(renamedFrom, QStringLiteral("/feed.xml")), 1) << qPrintable(log);
        EXPECT_EQ(countOf(deleted, QStringLiteral("/feed.xml.previous")), 1) << qPrintable(log);
        // The rename-in went once to the server that took it (a refused one is the first).
        EXPECT_EQ(countOf(renamedFrom, QStringLiteral("/feed.xml.part")), 2) << qPrintable(log);
    }
}

// A command the server ran before it ended the connection without a reply, by a reset or a plain
// close: the deletion of the older file, or the move aside of the published one. It may have
// reached the server, so it is never sent again; the replacement goes on over a new connection
// from what the server now shows, and the new file is published within the call.
TEST(FtpDroppedConnection, ACommandThatMayHaveReachedTheServerIsNeverSentAgain) {
    const struct {
        const char* name;
        const char* fault;
        QString verb;
        QString argument;
    } cases[] = {
        {"the older file's deletion, then a reset", "reset_unanswered_after",
         QStringLiteral("DELE"), QStringLiteral("/feed.xml.previous")},
        {"the older file's deletion, then a close", "close_unanswered_after",
         QStringLiteral("DELE"), QStringLiteral("/feed.xml.previous")},
        {"the move aside, then a reset", "reset_unanswered_after", QStringLiteral("RNTO"),
         QStringLiteral("/feed.xml.previous")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeedOverAnOlderOne scene;
        ASSERT_NO_FATAL_FAILURE(scene.prepare(38));
        scene.server.setFaults({{QString::fromLatin1(c.fault),
                                 QJsonArray{FtpServer::timedFault(c.verb, 0, c.argument)}}});
        scene.expectPublishedWithinTheCall();
        const QString log = scene.server.log();
        ASSERT_TRUE(log.contains(QStringLiteral("the control connection unanswered")))
            << qPrintable(log);
        EXPECT_EQ(countOf(FtpServer::commandArguments(log, c.verb), c.argument), 1)
            << qPrintable(log);
    }
}

// A sound's rename onto its name that gets no reply within the time-out (run, its reply held; or
// run only later), or whose connection is reset once it ran: the error says in the program's
// words which rename went unanswered and what became of the temporary file, never libcurl's
// words nor a removal that failed because the file took its name.
TEST(FtpDroppedConnection, AnUnansweredRenameIsSaidInTheProgramsWords) {
    const QString unanswered =
        QStringLiteral("The server did not answer in time the rename of "
                       "/podcast/journal/ep.mp3.part to /podcast/journal/ep.mp3; ");
    const QString renamed = QStringLiteral("the partial file is no longer on the server: "
                                           "/podcast/journal/ep.mp3 is most likely the file "
                                           "sent");
    const struct {
        const char* name;
        const char* fault;
        double seconds;
        QString error;
        // The file took its name.
        bool published;
    } cases[] = {
        {"run, its reply held", "delay_reply", 30, unanswered + renamed, true},
        {"run after the time-out", "run_late", 30,
         unanswered + QStringLiteral("the partial file was removed and "
                                     "/podcast/journal/ep.mp3 is unchanged"),
         false},
        {"run, then the connection reset", "reset_unanswered_after", 0,
         QStringLiteral("The connection was lost before the server answered the rename of "
                        "/podcast/journal/ep.mp3.part to /podcast/journal/ep.mp3; ") +
             renamed,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServer server;
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(QDir(server.home()).mkpath(QStringLiteral("podcast/journal")));
        QTemporaryDir local;
        const QByteArray bytes = testsupport::distinctBytes(20000, 40);
        const QString source = writeFile(local.filePath(QStringLiteral("ep.mp3")), bytes);
        FtpSession session;
        ASSERT_EQ(session.connectTo(server.settings(3)), FtpStatus::Ok);
        ASSERT_EQ(session.changeFolder(QStringLiteral("/podcast/journal")), FtpStatus::Ok);
        server.setFaults({{QString::fromLatin1(c.fault),
                           QJsonArray{FtpServer::timedFault(QStringLiteral("RNTO"), c.seconds,
                                                            QStringLiteral("/ep.mp3"))}}});
        EXPECT_NE(session.upload(source, QStringLiteral("ep.mp3")), FtpStatus::Ok);
        EXPECT_EQ(session.lastError(), c.error) << server.log().toStdString();
        const QString published = server.home() + QStringLiteral("/podcast/journal/ep.mp3");
        EXPECT_EQ(readFile(published), c.published ? bytes : QByteArray("<missing>"));
        EXPECT_FALSE(QFile::exists(published + QStringLiteral(".part")));
    }
}

// A published name that ends with a blank, on a server that refuses SIZE: the stored size is
// read from the folder's listing, which leaves the connection in the folder, and libcurl sends a
// folder change of its own after the rename's commands. The server's refusal of the rename is
// read from its own reply, not from the reply to libcurl's folder change. A rename refused every
// time fails the send; a server that refuses to rename over the older file gets it moved aside
// and replaced.
TEST(FtpDroppedConnection, ARefusalOfANameEndingWithABlankIsReadFromItsOwnReply) {
    const struct {
        const char* name;
        QJsonObject faults;
        bool olderThere;
        FtpStatus status;
    } cases[] = {
        {"every rename-in refused",
         {{QStringLiteral("rename_part_code"), 553}, {QStringLiteral("refuse_size"), true}},
         false,
         FtpStatus::ServerRefused},
        {"no rename over the older file",
         {{QStringLiteral("no_rename_over"), true}, {QStringLiteral("refuse_size"), true}},
         true,
         FtpStatus::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServer server;
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(QDir(server.home()).mkpath(QStringLiteral("podcast/journal")));
        const QString published = server.home() + QStringLiteral("/podcast/journal/a ");
        const QByteArray older = testsupport::distinctBytes(4000, 34);
        const QByteArray fresh = testsupport::distinctBytes(6000, 35);
        if (c.olderThere) {
            writeFile(published, older);
        }
        QTemporaryDir local;
        const QString source = writeFile(local.filePath(QStringLiteral("a")), fresh);
        FtpSession session;
        ASSERT_EQ(session.connectTo(server.settings(10)), FtpStatus::Ok);
        ASSERT_EQ(session.changeFolder(QStringLiteral("/podcast/journal")), FtpStatus::Ok);
        QList<platform::ftp::FtpEntry> entries;
        ASSERT_EQ(session.listCurrentFolder(entries), FtpStatus::Ok);
        server.setFaults(c.faults);
        EXPECT_EQ(session.upload(source, QStringLiteral("a ")), c.status)
            << session.lastError().toStdString() << server.log().toStdString();
        if (c.status == FtpStatus::Ok) {
            EXPECT_TRUE(readFile(published) == fresh);
            EXPECT_EQ(QDir(server.home() + QStringLiteral("/podcast/journal"))
                          .entryList(QDir::Files | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("a ")});
        } else {
            EXPECT_TRUE(session.lastError().startsWith(QStringLiteral("553 ")))
                << session.lastError().toStdString();
            EXPECT_FALSE(QFile::exists(published));
        }
    }
}

// An older file whose deletion was lost with the connection (the server closed it after the
// rename-in and answers new connections 421) is said without counting as the folder's refusal:
// a later refusal of the server in the same folder and run is still said.
TEST(FtpDroppedConnection, ALostDeletionHidesNoLaterRefusal) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    const QByteArray older = testsupport::distinctBytes(5000, 36);
    writeFile(server.home() + QStringLiteral("/feed.xml"), older);
    QTemporaryDir local;
    const QString source =
        writeFile(local.filePath(QStringLiteral("feed.xml")), testsupport::distinctBytes(7000, 37));
    FtpSession session;
    QStringList notices;
    QObject::connect(&session, &FtpSession::notice, [&](const QString& text) { notices << text; });
    ASSERT_EQ(session.connectTo(server.settings(10)), FtpStatus::Ok);
    const QString tooMany = QStringLiteral("421 Too many connections (2) from this IP");
    server.setFaults({{QStringLiteral("no_rename_over"), true},
                      {QStringLiteral("greet_with"), tooMany},
                      {QStringLiteral("close_after"),
                       QJsonArray{FtpServer::timedFault(QStringLiteral("RNTO"), 0,
                                                        QStringLiteral("/feed.xml"), 2)}}});
    EXPECT_EQ(session.upload(source, QStringLiteral("feed.xml")), FtpStatus::Ok)
        << session.lastError().toStdString() << server.log().toStdString();
    ASSERT_TRUE(QFile::exists(server.home() + QStringLiteral("/feed.xml.previous")))
        << server.log().toStdString();
    EXPECT_EQ(notices, QStringList{QStringLiteral("The older file could not be deleted: "
                                                  "/feed.xml.previous: ") +
                                   tooMany});

    // The server takes connections again but keeps its older files: the send that finds the
    // older file beside the name says so.
    notices.clear();
    server.setFaults({{QStringLiteral("refuse_dele_suffix"), QStringLiteral(".previous")}});
    EXPECT_EQ(session.upload(source, QStringLiteral("feed.xml")), FtpStatus::Ok)
        << session.lastError().toStdString();
    EXPECT_EQ(notices, QStringList{QStringLiteral("The older file could not be deleted: "
                                                  "/feed.xml.previous: 550 Permission denied.")})
        << server.log().toStdString();
}

// A listing pending on a server that never answers the passive data command, then the user's
// "Disconnect" or a connection to another server: the overtaken server sees no new login just
// for a goodbye.
TEST(FtpDroppedConnection, AGoodbyeAfterACancelledListingLogsInToNobody) {
    for (const bool toAnother : {false, true}) {
        SCOPED_TRACE(toAnother ? "a connection to another server" : "a disconnect");
        FtpServer hanging;
        ASSERT_TRUE(hanging.started());
        FtpServer other;
        ASSERT_TRUE(other.started());
        FtpSession session;
        ASSERT_EQ(session.connectTo(hanging.settings(30)), FtpStatus::Ok);
        hanging.setFaults({{QStringLiteral("silent_on"),
                            QJsonArray{QStringLiteral("EPSV"), QStringLiteral("PASV")}}});
        const ftptest::WhenLogged cancel(hanging, QStringLiteral("silent to"),
                                         [&] { session.cancel(); });
        QList<platform::ftp::FtpEntry> entries;
        EXPECT_EQ(session.listCurrentFolder(entries), FtpStatus::Cancelled);
        ASSERT_TRUE(cancel.done());
        const qsizetype logins = hanging.log().count(QStringLiteral("<- USER"));
        EXPECT_EQ(logins, 1);
        if (toAnother) {
            EXPECT_EQ(session.connectTo(other.settings(30)), FtpStatus::Ok);
        } else {
            session.disconnectFromServer();
        }
        EXPECT_FALSE(session.isConnected() && !toAnother);
        EXPECT_EQ(hanging.log().count(QStringLiteral("<- USER")), logins)
            << hanging.log().toStdString();
        EXPECT_EQ(other.log().count(QStringLiteral("<- USER")), toAnother ? 1 : 0);
    }
}

// A session still connected says its goodbye over the connection it holds, without a new login.
TEST(FtpDroppedConnection, AGoodbyeGoesOverTheConnectionHeld) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings(10)), FtpStatus::Ok);
    QList<platform::ftp::FtpEntry> entries;
    ASSERT_EQ(session.listCurrentFolder(entries), FtpStatus::Ok);
    session.disconnectFromServer();
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(server.log().count(QStringLiteral("<- QUIT")), 1) << server.log().toStdString();
    EXPECT_EQ(server.log().count(QStringLiteral("<- USER")), 1) << server.log().toStdString();
}

// The put-back of a published file left aside by a cut replacement, against the test server: only
// the name being sent is looked at, in a folder that may be shared with a web site or another
// station, whatever the folder holds; a leftover beside its name goes once the name is replaced,
// a folder the server cannot answer for is said once, and two senders of one feed leave one of
// them whole under the name with nothing said that the server does not show. A session left in
// the show's folder reads the reply to its own question, and an older file the server keeps is
// said once per folder.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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
using testsupport::FtpServerOptions;

namespace {

// The commands a server's log shows received, each "VERB argument", in order.
QStringList commandsOf(const QString& log) {
    QStringList out;
    const QRegularExpression pattern(QStringLiteral("<- (.+)$"));
    for (const QString& line : log.split(u'\n')) {
        const QRegularExpressionMatch m = pattern.match(line.trimmed());
        if (m.hasMatch()) {
            out << m.captured(1);
        }
    }
    return out;
}

// A session that keeps what it says to the log.
struct NoticedSession {
    NoticedSession() {
        QObject::connect(&session, &FtpSession::notice,
                         [this](const QString& text) { notices << text; });
    }
    FtpSession session;
    QStringList notices;
};

// The server kinds a station meets: one that renames over a file, one that refuses to.
struct ServerKind {
    const char* name;
    bool noRenameOver;
};
constexpr ServerKind kServerKinds[] = {{"renames over a file", false},
                                       {"refuses to rename over a file", true}};

} // namespace

// Another show's aside, a case variant of ours, a web site's disabled page and backup, and a name
// the server keeps in another coding are none of ours: two requests sending a sound, an image and
// a feed leave each under its own name with its own bytes, and nothing is said of them.
TEST(FtpHeal, ForeignAsidesStayUnderTheirOwnNames) {
    for (const ServerKind& kind : kServerKinds) {
        SCOPED_TRACE(kind.name);
        FtpServerOptions options;
        options.noRenameOver = kind.noRenameOver;
        FtpServer server(options);
        ASSERT_TRUE(server.started());
        const QStringList foreign{
            QStringLiteral("pod00001.xml.previous"), QStringLiteral("POD00002.xml.previous"),
            QStringLiteral("notes.txt.previous"), QStringLiteral("index.html.previous"),
            QStringLiteral("POD00001.jpg.previous.previous")};
        // Each foreign file gets bytes of its own, so a rename between two of them shows.
        const auto foreignBytes = [](qsizetype index) {
            return testsupport::distinctBytes(300, static_cast<int>(31 + index));
        };
        for (qsizetype i = 0; i < foreign.size(); ++i) {
            writeFile(server.home() + u'/' + foreign[i], foreignBytes(i));
        }
        // "café.mp3.previous" in Windows-1252: no UTF-8 name of ours is this one.
        const QByteArray ansiName = QFile::encodeName(server.home()) + "/caf\xe9.mp3.previous";
        const int fd = ::open(ansiName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "ansi", 4), 4);
        ::close(fd);
        writeFile(server.home() + QStringLiteral("/POD00001.xml"), "published feed");
        QTemporaryDir local;
        const QStringList sent{QStringLiteral("café.mp3"), QStringLiteral("POD00001.jpg"),
                               QStringLiteral("POD00001.xml")};
        for (int request = 0; request < 2; ++request) {
            NoticedSession s;
            ASSERT_EQ(s.session.connectTo(server.settings()), FtpStatus::Ok);
            for (const QString& name : sent) {
                const QString file = writeFile(local.filePath(name),
                                               testsupport::distinctBytes(2000, request * 10 + 1));
                EXPECT_EQ(s.session.upload(file, name), FtpStatus::Ok)
                    << s.session.lastError().toStdString();
            }
            s.session.disconnectFromServer();
            EXPECT_EQ(s.notices, QStringList{});
        }
        for (qsizetype i = 0; i < foreign.size(); ++i) {
            EXPECT_TRUE(readFile(server.home() + u'/' + foreign[i]) == foreignBytes(i))
                << foreign[i].toStdString();
        }
        char kept[8] = {};
        const int ansi = ::open(ansiName.constData(), O_RDONLY);
        ASSERT_GE(ansi, 0) << "the name in another coding is gone";
        EXPECT_EQ(::read(ansi, kept, sizeof kept), 4);
        ::close(ansi);
        EXPECT_EQ(QByteArray(kept), QByteArray("ansi"));
        // Qt cannot name it: the server's folder goes only once it is gone.
        EXPECT_EQ(::unlink(ansiName.constData()), 0);
        for (const QString& name : sent) {
            EXPECT_TRUE(readFile(server.home() + u'/' + name) ==
                        testsupport::distinctBytes(2000, 11))
                << name.toStdString();
        }
    }
}

// The name's own aside, with no file under the name, gets the name back before its file goes,
// and only then: the upload of another name leaves it, and a send of the name that the server
// then refuses leaves the older file published.
TEST(FtpHeal, ANameLeftAsideIsBackBeforeItsOwnFileGoes) {
    for (const ServerKind& kind : kServerKinds) {
        SCOPED_TRACE(kind.name);
        FtpServerOptions options;
        options.noRenameOver = kind.noRenameOver;
        FtpServer server(options);
        ASSERT_TRUE(server.started());
        writeFile(server.home() + QStringLiteral("/feed.xml.previous"), "older feed");
        QTemporaryDir local;
        NoticedSession s;
        ASSERT_EQ(s.session.connectTo(server.settings()), FtpStatus::Ok);
        EXPECT_EQ(s.session.upload(writeFile(local.filePath(QStringLiteral("ep.mp3")), "sound"),
                                   QStringLiteral("ep.mp3")),
                  FtpStatus::Ok);
        EXPECT_EQ(homeNames(server),
                  (QStringList{QStringLiteral("ep.mp3"), QStringLiteral("feed.xml.previous")}));
        server.setFaults(
            {{QStringLiteral("refuse_store_suffix"), QStringLiteral("feed.xml.part")}});
        EXPECT_EQ(s.session.upload(writeFile(local.filePath(QStringLiteral("feed.xml")), "new"),
                                   QStringLiteral("feed.xml")),
                  FtpStatus::ServerRefused);
        EXPECT_EQ(readFile(server.home() + QStringLiteral("/feed.xml")), QByteArray("older feed"));
        EXPECT_EQ(homeNames(server),
                  (QStringList{QStringLiteral("ep.mp3"), QStringLiteral("feed.xml")}));
        EXPECT_EQ(s.notices,
                  QStringList{QStringLiteral("A file left aside got its name back: /feed.xml")});
    }
}

// The heal asks the server about the names being sent, never for the folder's listing: a folder
// of 50,000 other files gets the very commands a folder of 10 gets.
TEST(FtpHeal, TheSameCommandsWhateverTheFolderHolds) {
    QStringList first;
    for (const int others : {10, 50000}) {
        SCOPED_TRACE(others);
        FtpServerOptions options;
        options.noRenameOver = true;
        FtpServer server(options);
        ASSERT_TRUE(server.started());
        for (int i = 0; i < others; ++i) {
            QFile file(server.home() + QStringLiteral("/other%1.mp3").arg(i, 5, 10, QChar(u'0')));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        writeFile(server.home() + QStringLiteral("/feed.xml"), "published feed");
        writeFile(server.home() + QStringLiteral("/ep.mp3.previous"), "older sound");
        QTemporaryDir local;
        FtpSession session;
        ASSERT_EQ(session.connectTo(server.settings(30)), FtpStatus::Ok);
        for (const QString& name : {QStringLiteral("ep.mp3"), QStringLiteral("feed.xml")}) {
            EXPECT_EQ(session.upload(writeFile(local.filePath(name), "new"), name), FtpStatus::Ok)
                << session.lastError().toStdString();
        }
        session.disconnectFromServer();
        const QStringList commands = commandsOf(server.log());
        for (const QString& command : commands) {
            EXPECT_FALSE(command.startsWith(QStringLiteral("LIST")) ||
                         command.startsWith(QStringLiteral("NLST")) ||
                         command.startsWith(QStringLiteral("MLSD")))
                << command.toStdString();
        }
        EXPECT_TRUE(commands.contains(QStringLiteral("SIZE /ep.mp3.previous")));
        EXPECT_TRUE(commands.contains(QStringLiteral("SIZE /feed.xml.previous")));
        if (first.isEmpty()) {
            first = commands;
        } else {
            EXPECT_EQ(commands, first);
        }
        EXPECT_EQ(QDir(server.home()).count(), static_cast<uint>(others + 2 + 2));
    }
}

// A session end while the rename-in's reply or the older file's deletion is awaited leaves the
// new file under its name and the older one beside it. The next replacement of that name removes
// it, whether the server now renames over files or not; a send the server refuses keeps it.
TEST(FtpHeal, AnAsideBesideItsNameGoesOnceTheNameIsReplaced) {
    struct Case {
        const char* name;
        const char* fault;
        QJsonObject entry;
        QString reached;
        bool thenRenamesOver;
    };
    const QJsonObject renameIn =
        FtpServer::timedFault(QStringLiteral("RNTO"), 30, QStringLiteral("/feed.xml"), 2);
    const QJsonObject deletion =
        FtpServer::timedFault(QStringLiteral("DELE"), 30, QStringLiteral(".previous"), 1);
    const QString held = QStringLiteral("reply held");
    const QString late = QStringLiteral("runs late: DELE");
    const Case cases[] = {
        {"the rename-in's reply, then a server that renames over", "delay_reply", renameIn, held,
         true},
        {"the rename-in's reply, then a server that does not", "delay_reply", renameIn, held,
         false},
        {"the deletion not yet run, then a server that renames over", "run_late", deletion, late,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServer server;
        ASSERT_TRUE(server.started());
        const QByteArray older = testsupport::distinctBytes(4000, 41);
        const QByteArray fresh = testsupport::distinctBytes(5000, 42);
        const QByteArray third = testsupport::distinctBytes(6000, 43);
        writeFile(server.home() + QStringLiteral("/feed.xml"), older);
        server.setFaults({{QStringLiteral("no_rename_over"), true},
                          {QString::fromLatin1(c.fault), QJsonArray{c.entry}}});
        QTemporaryDir local;
        const QString source = writeFile(local.filePath(QStringLiteral("feed.xml")), fresh);
        {
            FtpSession session;
            ASSERT_EQ(session.connectTo(server.settings(60)), FtpStatus::Ok);
            const WhenLogged end(server, c.reached,
                                 [] { platform::win::SessionEnd::requestEnd(SIGTERM); });
            EXPECT_NE(session.upload(source, QStringLiteral("feed.xml")), FtpStatus::Ok);
            ASSERT_TRUE(end.done()) << server.log().toStdString();
        }
        platform::win::SessionEnd::resetForTests();
        EXPECT_TRUE(readFile(server.home() + QStringLiteral("/feed.xml.previous")) == older);
        ASSERT_TRUE(readFile(server.home() + QStringLiteral("/feed.xml")) == fresh);

        QJsonObject faults{
            {QStringLiteral("refuse_store_suffix"), QStringLiteral("feed.xml.part")}};
        if (!c.thenRenamesOver) {
            faults.insert(QStringLiteral("no_rename_over"), true);
        }
        server.setFaults(faults);
        NoticedSession next;
        ASSERT_EQ(next.session.connectTo(server.settings()), FtpStatus::Ok);
        writeFile(source, third);
        EXPECT_EQ(next.session.upload(source, QStringLiteral("feed.xml")),
                  FtpStatus::ServerRefused);
        EXPECT_EQ(homeNames(server),
                  (QStringList{QStringLiteral("feed.xml"), QStringLiteral("feed.xml.previous")}));
        faults.remove(QStringLiteral("refuse_store_suffix"));
        server.setFaults(faults);
        EXPECT_EQ(next.session.upload(source, QStringLiteral("feed.xml")), FtpStatus::Ok)
            << next.session.lastError().toStdString();
        EXPECT_EQ(homeNames(server), QStringList{QStringLiteral("feed.xml")});
        EXPECT_TRUE(readFile(server.home() + QStringLiteral("/feed.xml")) == third);
        EXPECT_EQ(next.notices, QStringList{});
    }
}

// A server that answers neither SIZE nor MLST cannot say whether a name is aside: that is said
// once for the folder in the program's run, over uploads and connections, and nothing is
// renamed.
TEST(FtpHeal, AFolderThatCannotBeCheckedIsSaidOnce) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    server.setFaults(
        {{QStringLiteral("refuse_size"), true}, {QStringLiteral("refuse_mlst"), true}});
    writeFile(server.home() + QStringLiteral("/feed.xml.previous"), "older feed");
    QTemporaryDir local;
    QStringList notices;
    for (int connection = 0; connection < 2; ++connection) {
        NoticedSession s;
        ASSERT_EQ(s.session.connectTo(server.settings()), FtpStatus::Ok);
        for (const QString& name : {QStringLiteral("ep.mp3"), QStringLiteral("feed.xml")}) {
            EXPECT_EQ(s.session.upload(writeFile(local.filePath(name), "new"), name), FtpStatus::Ok)
                << s.session.lastError().toStdString();
        }
        notices << s.notices;
    }
    EXPECT_EQ(notices, QStringList{QStringLiteral("The folder could not be checked for a file "
                                                  "left aside: /: 500 Command not understood.")});
    EXPECT_EQ(readFile(server.home() + QStringLiteral("/feed.xml.previous")),
              QByteArray("older feed"));
    EXPECT_EQ(readFile(server.home() + QStringLiteral("/feed.xml")), QByteArray("new"));
}

// Two senders of one feed, the second starting while the first's aside waits 2 s for its reply:
// the published name ends with one sender's file, whole, and an error names a ".previous" only
// when the server has it.
TEST(FtpHeal, TwoSendersOfOneFeedLeaveOneWholeAndSayOnlyWhatIsThere) {
    FtpServerOptions options;
    options.noRenameOver = true;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    writeFile(server.home() + QStringLiteral("/feed.xml"), testsupport::distinctBytes(3000, 51));
    server.setFaults({{QStringLiteral("delay_reply"),
                       QJsonArray{FtpServer::timedFault(QStringLiteral("RNTO"), 2,
                                                        QStringLiteral(".previous"), 1)}}});
    QTemporaryDir firstDir;
    QTemporaryDir secondDir;
    const QByteArray firstBytes = testsupport::distinctBytes(7000, 52);
    const QByteArray secondBytes = testsupport::distinctBytes(9000, 53);
    const QString firstFile = writeFile(firstDir.filePath(QStringLiteral("feed.xml")), firstBytes);
    const QString secondFile =
        writeFile(secondDir.filePath(QStringLiteral("feed.xml")), secondBytes);
    NoticedSession first;
    NoticedSession second;
    ASSERT_EQ(first.session.connectTo(server.settings(60)), FtpStatus::Ok);
    ASSERT_EQ(second.session.connectTo(server.settings(60)), FtpStatus::Ok);
    FtpStatus secondStatus = FtpStatus::Failed;
    const WhenLogged during(server, QStringLiteral("reply held"), [&] {
        secondStatus = second.session.upload(secondFile, QStringLiteral("feed.xml"));
    });
    const FtpStatus firstStatus = first.session.upload(firstFile, QStringLiteral("feed.xml"));
    ASSERT_TRUE(during.done()) << server.log().toStdString();

    const QByteArray live = readFile(server.home() + QStringLiteral("/feed.xml"));
    EXPECT_TRUE(live == firstBytes || live == secondBytes) << live.size();
    EXPECT_TRUE(firstStatus == FtpStatus::Ok || secondStatus == FtpStatus::Ok);
    const bool asideThere = QFile::exists(server.home() + QStringLiteral("/feed.xml.previous"));
    for (const NoticedSession* s : {&first, &second}) {
        QStringList said = s->notices;
        said << s->session.lastError();
        for (const QString& text : said) {
            if (text.contains(QStringLiteral(".previous")) &&
                !text.startsWith(QStringLiteral("A file left aside got its name back"))) {
                EXPECT_TRUE(asideThere) << text.toStdString();
            }
        }
    }
    EXPECT_FALSE(QFile::exists(server.home() + QStringLiteral("/feed.xml.part")));
}

namespace {

// The commands of a server's log that name a file left aside or store a file, in order.
QStringList asideAndStoreCommandsOf(const QString& log) {
    QStringList out;
    for (const QString& command : commandsOf(log)) {
        if (command.contains(QStringLiteral(".previous")) ||
            command.startsWith(QStringLiteral("STOR "))) {
            out << command;
        }
    }
    return out;
}

// The logins a server's log shows.
qsizetype loginsOf(const QString& log) {
    return commandsOf(log).filter(QRegularExpression(QStringLiteral("^USER "))).size();
}

// One request as the publication page makes it: connect, enter the show's folder and list it
// (which leaves the connection there), send each name, say goodbye.
void sendFromTheShowsFolder(NoticedSession& s, const FtpServer& server, const QString& folder,
                            const QStringList& names, const QTemporaryDir& local,
                            const QByteArray& bytes) {
    ASSERT_EQ(s.session.connectTo(server.settings()), FtpStatus::Ok);
    ASSERT_EQ(s.session.changeFolder(folder), FtpStatus::Ok);
    QList<platform::ftp::FtpEntry> entries;
    ASSERT_EQ(s.session.listCurrentFolder(entries), FtpStatus::Ok);
    for (const QString& name : names) {
        EXPECT_EQ(s.session.upload(writeFile(local.filePath(name), bytes), name), FtpStatus::Ok)
            << s.session.lastError().toStdString();
    }
    s.session.disconnectFromServer();
}

} // namespace

// A session left in the show's folder by its listing: the heal reads the server's reply to its
// own question, not the one to the CWD libcurl sends after it. A ".previous" is renamed or deleted
// only while the server holds it, the request logs in once, and where SIZE is not understood
// MLST is asked before the file goes.
TEST(FtpHeal, ASessionInTheShowsFolderReadsTheReplyToItsOwnQuestion) {
    struct Case {
        const char* name;
        bool noRenameOver;
        // The server's reply to SIZE (empty: it answers).
        QString sizeRefusal;
        // The feed's published file is there; else only its ".previous" is.
        bool feedPublished;
        QStringList commands;
        QStringList notices;
    };
    const QString dir = QStringLiteral("/podcast/journal/");
    const QString sound = dir + QStringLiteral("ep.mp3");
    const QString feed = dir + QStringLiteral("feed.xml");
    const QString soundAside = sound + QStringLiteral(".previous");
    const QString feedAside = feed + QStringLiteral(".previous");
    const QString storeSound = QStringLiteral("STOR ep.mp3.part");
    const QString storeFeed = QStringLiteral("STOR feed.xml.part");
    const QString size = QStringLiteral("SIZE ");
    const QString facts = QStringLiteral("MLST ");
    const QString gotBack = QStringLiteral("A file left aside got its name back: ") + feed;
    const Case cases[] = {
        {"renames over a file",
         false,
         {},
         true,
         {size + soundAside, storeSound, size + feedAside, storeFeed},
         {}},
        {"refuses to rename over a file",
         true,
         {},
         true,
         {size + soundAside, storeSound, QStringLiteral("RNTO ") + soundAside,
          QStringLiteral("DELE ") + soundAside, size + feedAside, storeFeed,
          QStringLiteral("RNTO ") + feedAside, QStringLiteral("DELE ") + feedAside},
         {}},
        {"SIZE not understood (500), a lone aside",
         false,
         QStringLiteral("500 Unknown command."),
         false,
         {size + soundAside, facts + soundAside, storeSound, size + feedAside, facts + feedAside,
          QStringLiteral("RNFR ") + feedAside, storeFeed},
         {gotBack}},
        {"SIZE not implemented (502), a lone aside, refuses to rename over a file",
         true,
         QStringLiteral("502 Command not implemented."),
         false,
         {size + soundAside, facts + soundAside, storeSound, QStringLiteral("RNTO ") + soundAside,
          QStringLiteral("DELE ") + soundAside, size + feedAside, facts + feedAside,
          QStringLiteral("RNFR ") + feedAside, storeFeed, QStringLiteral("RNTO ") + feedAside,
          QStringLiteral("DELE ") + feedAside},
         {gotBack}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServerOptions options;
        options.noRenameOver = c.noRenameOver;
        FtpServer server(options);
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(QDir(server.home()).mkpath(dir.mid(1)));
        writeFile(server.home() + sound, "published sound");
        writeFile(server.home() + (c.feedPublished ? feed : feedAside), "published feed");
        if (!c.sizeRefusal.isEmpty()) {
            server.setFaults({{QStringLiteral("refuse_size"), c.sizeRefusal}});
        }
        QTemporaryDir local;
        NoticedSession s;
        const QByteArray fresh = testsupport::distinctBytes(2000, 61);
        ASSERT_NO_FATAL_FAILURE(sendFromTheShowsFolder(
            s, server, dir, {QStringLiteral("ep.mp3"), QStringLiteral("feed.xml")}, local, fresh));
        const QString log = server.log();
        EXPECT_EQ(asideAndStoreCommandsOf(log), c.commands) << log.toStdString();
        EXPECT_EQ(loginsOf(log), 1) << log.toStdString();
        EXPECT_EQ(s.notices, c.notices);
        EXPECT_EQ(QDir(server.home() + dir).entryList(QDir::Files, QDir::Name),
                  (QStringList{QStringLiteral("ep.mp3"), QStringLiteral("feed.xml")}));
        EXPECT_TRUE(readFile(server.home() + sound) == fresh);
        EXPECT_TRUE(readFile(server.home() + feed) == fresh);
    }
}

// An older file the server will not delete, beside a name sent at every request: said once for
// its folder in the program's run, with no new login for it; another folder is said again.
TEST(FtpHeal, AnOlderFileTheServerKeepsIsSaidOncePerFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    const QStringList folders{QStringLiteral("/podcast/journal/"),
                              QStringLiteral("/podcast/matin/")};
    for (const QString& folder : folders) {
        ASSERT_TRUE(QDir(server.home()).mkpath(folder.mid(1)));
        writeFile(server.home() + folder + QStringLiteral("feed.xml"), "published feed");
        writeFile(server.home() + folder + QStringLiteral("feed.xml.previous"), "older feed");
    }
    server.setFaults({{QStringLiteral("refuse_dele_suffix"), QStringLiteral(".previous")}});
    QTemporaryDir local;
    const QString said = QStringLiteral("The older file could not be deleted: %1feed.xml.previous: "
                                        "550 Permission denied.");
    const struct {
        QString folder;
        QStringList notices;
    } requests[] = {{folders[0], {said.arg(folders[0])}},
                    {folders[0], {}},
                    {folders[0], {}},
                    {folders[1], {said.arg(folders[1])}}};
    int request = 0;
    for (const auto& r : requests) {
        ++request;
        SCOPED_TRACE(request);
        NoticedSession s;
        const qsizetype loginsBefore = loginsOf(server.log());
        const QByteArray fresh = testsupport::distinctBytes(1500, 70 + request);
        ASSERT_NO_FATAL_FAILURE(sendFromTheShowsFolder(s, server, r.folder,
                                                       {QStringLiteral("feed.xml")}, local, fresh));
        EXPECT_EQ(s.notices, r.notices);
        EXPECT_EQ(loginsOf(server.log()) - loginsBefore, 1) << server.log().toStdString();
        EXPECT_TRUE(readFile(server.home() + r.folder + QStringLiteral("feed.xml")) == fresh);
        EXPECT_EQ(readFile(server.home() + r.folder + QStringLiteral("feed.xml.previous")),
                  QByteArray("older feed"));
    }
}

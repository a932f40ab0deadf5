// The upload stage of a publication on the started program, against the test FTP server: what
// reaches the server's disk and in which order, the log lines, the history of the sounds sent,
// the published episode's mark, and what a failed or refused transfer leaves. The server's disk
// and log, curl's downloads, mutagen and xmllint are the outside checks.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <csignal>
#include <map>

#include <gtest/gtest.h>

#include "common/frm_msg.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_site.h"
#include "feed/flux.h"
#include "ftp_server.h"
#include "ini_file.h"
#include "log_capture.h"
#include "logged_lines.h"
#include "mainwindow/frm_main.h"
#include "outside_tool.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/win/paths.h"
#include "platform/win/session_end.h"
#include "publishing/file_transfer.h"
#include "publishing/ftp_error_flags.h"
#include "publishing/upload_queue.h"
#include "publishing/upload_stage.h"
#include "recorder_rows.h"
#include "settings/frm_setup.h"
#include "started_program.h"
#include "upload_stage_fixture.h"

using namespace Qt::StringLiterals;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

namespace uploadstagetest {

namespace {

TEST_F(UploadStageTest, SendsSoundImageAndFeedInOrderAndRecordsTheSound) {
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    makeFiles(3);
    ASSERT_TRUE(history().isEmpty()) << "a fresh site has no history";
    QStringList splash;
    bool labelHeldIt = true;
    publishing::UploadSplashObserver::Guard watch([&](const QString& text) {
        splash << text;
        labelHeldIt = labelHeldIt && FrmMsg::isLoaded() && FrmMsg::instance()->isVisible() &&
                      FrmMsg::instance()->LabelMsgInit->text() == text;
    });
    const publishing::UploadJob j = job();

    EXPECT_TRUE(publishing::runUploadStage(j));

    expectThreeArrived(server);
    // Downloaded again by another client, the files are what the upload folder holds.
    const QString downloads = site.root() + u"/downloads"_s;
    ASSERT_TRUE(QDir().mkpath(downloads));
    for (const QString& name : {kSoundName, u"POD00001_20261213.jpg"_s, u"POD00001.xml"_s}) {
        testsupport::runTool(u"curl"_s, {u"-sS"_s, u"-o"_s, downloads + u'/' + name,
                                         u"ftp://%1:%2@127.0.0.1:%3%4%5"_s.arg(
                                             FtpServer::user(), FtpServer::password(),
                                             QString::number(server.port()), kRemote, name)});
        QFile got(downloads + u'/' + name);
        ASSERT_TRUE(got.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(got.readAll() == local(kUpload + name)) << name.toStdString();
    }
    const QString info = testsupport::runTool(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import sys, mutagen.mp3\ni = mutagen.mp3.MP3(sys.argv[1]).info\n"
         "print(i.version, i.layer, i.sample_rate, round(i.bitrate / 1000), round(i.length, 1))"_s,
         downloads + u'/' + kSoundName});
    EXPECT_EQ(info.trimmed(), u"1 3 44100 128 3.0"_s);
    testsupport::runTool(u"xmllint"_s, {u"--noout"_s, downloads + u"/POD00001.xml"_s});

    // The history holds the suite sound's dates as the system reads them.
    const QString modification =
        testsupport::runTool(u"/usr/bin/date"_s, {u"-r"_s, native(suiteSound), u"+%Y%m%d%H%M%S"_s})
            .trimmed();
    const qint64 birth =
        testsupport::runTool(u"/usr/bin/stat"_s, {u"-c"_s, u"%W"_s, native(suiteSound)})
            .trimmed()
            .toLongLong();
    const QString creation =
        birth == 0 ? modification
                   : QDateTime::fromSecsSinceEpoch(birth).toString(u"yyyyMMddHHmmss"_s);
    EXPECT_EQ(stored(kSong, u"DateModification"_s), modification);
    EXPECT_EQ(stored(kSong, u"DateCreation"_s), creation);

    QStringList expected{u"UDP: Upload Auto: Open Connection"_s};
    expected << framed(u"UDP: Upload Auto: Start"_s) << stepStart()
             << u"-Sounds Files-----------------------: Start"_s
             << u"UDP: Upload Auto: Upload: Sound: Nb sound files: 1"_s
             << u"UDP: Upload Auto: Upload: FTP Folder: /feeds/morning/"_s
             << u"UDP: File: "_s + historyFile + u" |CodeMorceau: 00000001"_s
             << u"UDP: File: "_s + suiteSound + u" |Creation: Found: "_s + creation + u" |Read: "_s
             << u"UDP: Upload Auto: Upload: Sound file: "_s + kUpload + kSoundName
             << u"UDP: 00000001: DateCreation: "_s + creation + u" |DateModification: "_s +
                    modification
             << u"-Sounds Files-----------------------: End"_s << stepStart()
             << u"-Image File-------------------------: Start"_s
             << u"UDP: Upload Auto: Upload: Image"_s
             << u"UDP: Upload Auto: Upload: FTP Folder: /feeds/morning/"_s
             << u"UDP: Upload Auto: Upload: Image file: "_s + kImage
             << u"-Image File-------------------------: End"_s << stepStart()
             << u"-Data File--------------------------: Start"_s
             << u"UDP: Upload Auto: Upload: xml / html"_s
             << u"UDP: Upload Auto: Upload: FTP Folder: /feeds/morning/"_s
             << u"UDP: Upload Auto: Upload: XML file  : "_s + kFeed
             << u"-Data File--------------------------: Fin"_s
             << u"UDP: Upload Auto: Close Connection"_s << framed(u"UDP: Upload Auto: End"_s);
    EXPECT_EQ(stageTexts(), expected);
    // Every line of the stage has the base index 0 in its first column and none is an incident.
    for (const QString& line : logged()) {
        if (isStageText(testsupport::logText(line))) {
            EXPECT_TRUE(testsupport::logColumnsAndText(line).startsWith(testsupport::logColumns(0)))
                << line.toStdString();
        }
    }
    EXPECT_TRUE(incidents().isEmpty()) << incidents().join(u'\n').toStdString();
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());

    EXPECT_EQ(splash,
              (QStringList{u"Feedmill: Upload son"_s, kUpload + kSoundName,
                           u"Feedmill: Upload image"_s, kImage, u"Feedmill: Upload XML"_s, kFeed}));
    EXPECT_TRUE(labelHeldIt);
    EXPECT_FALSE(FrmMsg::isLoaded()) << "the splash is gone at the end";
    EXPECT_EQ(soundPublishedMark(kEpisode), u"O"_s) << "the row carried the episode's own sound";
    EXPECT_FALSE(main->PvBConnecteFTP);
    EXPECT_TRUE(server.log().contains(u"<- QUIT"_s));
}

TEST_F(UploadStageTest, UnchangedSoundIsNotSentAgainUntilItsFileChanges) {
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    makeFiles(qsizetype{20000});
    ASSERT_TRUE(publishing::runUploadStage(job()));
    const QByteArray first = history();
    ASSERT_FALSE(first.isEmpty());
    const qsizetype storesBefore = stores(server).size();
    ASSERT_EQ(storesBefore, 3);

    // The same job again: nothing goes, the history is left as it was.
    clearLists();
    EXPECT_FALSE(publishing::runUploadStage(job()));
    EXPECT_EQ(stores(server).size(), storesBefore);
    EXPECT_EQ(history(), first);
    EXPECT_TRUE(loggedText(u"UDP: Upload Auto: Sound file not uploaded: "_s + kLocalSound +
                           u": Same dates"_s));
    EXPECT_TRUE(loggedText(
        u"UDP: Upload Auto: Upload: Image file: No Export because no sound file uploaded"_s));
    EXPECT_TRUE(loggedText(
        u"UDP: Upload Auto: Upload: Data file: No Export because no sound file uploaded"_s));

    // A changed creation date alone sends nothing.
    ASSERT_TRUE(Lib_Main::EcritureIni(historyFile, kSong, u"DateCreation"_s, u"19990101000000"_s));
    const QByteArray creationChanged = history();
    clearLists();
    EXPECT_FALSE(publishing::runUploadStage(job()));
    EXPECT_EQ(stores(server).size(), storesBefore);
    EXPECT_EQ(history(), creationChanged);

    // The suite sound touched: the local sound the row sends is the same file, byte for byte,
    // and the server holds it already.
    testsupport::runTool(u"/usr/bin/touch"_s,
                         {u"-d"_s, u"2026-12-14 09:30:15"_s, native(suiteSound)});
    clearLists();
    EXPECT_FALSE(publishing::runUploadStage(job()));
    EXPECT_EQ(stores(server).size(), storesBefore);

    // The local sound changed (a new tag): it goes again, with the suite sound's dates.
    QByteArray retagged = local(kLocalSound);
    retagged[100] = static_cast<char>(retagged[100] ^ 0x55);
    site.writeFile(kLocalSound, retagged);
    clearLists();
    EXPECT_TRUE(publishing::runUploadStage(job()));
    EXPECT_EQ(stores(server).size(), storesBefore + 3);
    EXPECT_TRUE(onServer(server, kRemote + kSoundName) == retagged);
    EXPECT_EQ(stored(kSong, u"DateModification"_s), u"20261214093015"_s);
    EXPECT_NE(history(), first);
}

struct FailureCase {
    const char* name;
    FtpServerOptions options;
    // The server is gone before the stage starts.
    bool stopped = false;
    bool wrongPassword = false;
    // The server is killed once it holds this many bytes of the sound.
    qint64 killAfter = 0;
    const char* incident;
    bool notConnected = false;
    // What the server answered, as its log holds it (empty: nothing to look for).
    const char* reply = "";
};

TEST_F(UploadStageTest, FailedTransfersRecordNothingAndTheNextRequestSendsAll) {
    FtpServerOptions readOnly;
    readOnly.readOnly = true;
    FtpServerOptions fullDisk;
    fullDisk.diskBytes = 512 * 1024;
    FtpServerOptions slow;
    slow.uploadBytesPerSecond = 200 * 1024;
    const FailureCase cases[] = {
        {"stopped", {}, true, false, 0, "Err:  UL: FTP: Connect error:", true},
        {"wrong password", {}, false, true, 0, "Err:  UL: FTP: Connect error:", true, "-> 530 "},
        {"read-only", readOnly, false, false, 0, "Err:  UL: FTP: UploadFile error:", false,
         "-> 550 "},
        {"full disk", fullDisk, false, false, 0, "Err:  UL: FTP: UploadFile error:", false,
         "-> 426 "},
        {"killed", slow, false, false, 1200 * 1024, "Err:  UL: FTP: UploadFile error:", false},
    };
    // Larger than what the sockets between client and server hold: the bytes still move when
    // the server dies.
    makeFiles(qsizetype{3 * 1024 * 1024});
    const QString wrong = u"s3cr&t-Wrong"_s;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        forgetEarlierRequests();
        FtpServer server(c.options);
        ASSERT_NO_FATAL_FAILURE(serve(server, c.wrongPassword ? wrong : QString()));
        if (c.stopped) {
            server.kill();
        }
        // Killed once the server holds that much of the sound: what the client counts as sent
        // may lie in the sockets' buffers, which a loaded machine lets fill before it reports.
        bool killed = false;
        QTimer watch;
        if (c.killAfter > 0) {
            QObject::connect(&watch, &QTimer::timeout, [&] {
                const QDir folder(server.home() + kRemote);
                for (const QFileInfo& file : folder.entryInfoList({u"*"_s + kSoundName + u"*"_s},
                                                                  QDir::Files | QDir::Hidden)) {
                    if (!killed && file.size() >= c.killAfter) {
                        killed = true;
                        server.kill();
                    }
                }
            });
            watch.start(10);
        }

        EXPECT_FALSE(publishing::runUploadStage(job()));
        watch.stop();

        EXPECT_EQ(c.killAfter > 0, killed);
        EXPECT_TRUE(server.log().contains(QString::fromLatin1(c.reply)));
        EXPECT_FALSE(stored(kSong, u"DateModification"_s).has_value()) << history().data();
        EXPECT_EQ(soundPublishedMark(kEpisode), u"N"_s);
        EXPECT_FALSE(QFile::exists(server.home() + kRemote + kSoundName));
        EXPECT_FALSE(QFile::exists(server.home() + kRemote + u"POD00001_20261213.jpg"_s));
        EXPECT_FALSE(QFile::exists(server.home() + kRemote + u"POD00001.xml"_s));
        EXPECT_TRUE(loggedText(
            u"UDP: Upload Auto: Upload: Image file: No Export because no sound file uploaded"_s));
        EXPECT_TRUE(loggedText(
            u"UDP: Upload Auto: Upload: Data file: No Export because no sound file uploaded"_s));
        bool incident = false;
        for (const QString& text : incidents()) {
            incident = incident || text.startsWith(QString::fromLatin1(c.incident).trimmed());
        }
        EXPECT_TRUE(incident) << incidents().join(u'\n').toStdString();
        bool notConnected = false;
        for (const QString& line : logged()) {
            notConnected = notConnected || testsupport::logText(line) == u"Upload: Not connected"_s;
        }
        EXPECT_EQ(notConnected, c.notConnected);
        const QString everything =
            logged().join(u'\n') + incidents().join(u'\n') + main->FileTransferUL[0]->ErrorText();
        EXPECT_FALSE(everything.contains(FtpServer::password()));
        EXPECT_FALSE(everything.contains(wrong));

        // The server made good: the same job sends the three files whole.
        FtpServer good;
        ASSERT_NO_FATAL_FAILURE(serve(good));
        EXPECT_TRUE(publishing::runUploadStage(job()));
        expectThreeArrived(good);
        EXPECT_TRUE(stored(kSong, u"DateModification"_s).has_value());
        EXPECT_EQ(soundPublishedMark(kEpisode), u"O"_s);
    }
}

// The image or the feed file refused once after the sound went: the next request, whose sound
// is unchanged, sends that file again (and only it), so the server never keeps an old feed.
TEST_F(UploadStageTest, AnImageOrFeedThatFailedGoesAtTheNextRequest) {
    struct Case {
        const char* refusedSuffix;
        QString remote;
        QString local;
        const char* line;
    };
    const Case cases[] = {
        {".xml.part", kRemote + u"POD00001.xml"_s, kFeed,
         "UDP: Upload Auto: Upload: Data file: Last upload failed: sent again"},
        {".jpg.part", kRemote + u"POD00001_20261213.jpg"_s, kImage,
         "UDP: Upload Auto: Upload: Image file: Last upload failed: sent again"},
    };
    makeFiles(qsizetype{20000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusedSuffix);
        QFile::remove(native(historyFile));
        clearLists();
        FtpServer server;
        ASSERT_NO_FATAL_FAILURE(serve(server));
        server.setFaults({{u"refuse_store_suffix"_s, QString::fromLatin1(c.refusedSuffix)}});
        publishing::runUploadStage(job());
        EXPECT_FALSE(QFile::exists(server.home() + c.remote));
        ASSERT_TRUE(QFile::exists(server.home() + kRemote + kSoundName));

        server.setFaults({});
        clearLists();
        publishing::runUploadStage(job());
        EXPECT_TRUE(onServer(server, c.remote) == local(c.local)) << server.log().toStdString();
        EXPECT_EQ(received(server, u"STOR"_s).filter(kSoundName).size(), 1)
            << "the sound is not sent again";
        EXPECT_TRUE(loggedText(QString::fromLatin1(c.line)))
            << stageTexts().join(u'\n').toStdString();

        // Sent at last: the request after that sends nothing.
        const qsizetype storesBefore = stores(server).size();
        clearLists();
        EXPECT_FALSE(publishing::runUploadStage(job()));
        EXPECT_EQ(stores(server).size(), storesBefore);
        EXPECT_TRUE(loggedText(
            u"UDP: Upload Auto: Upload: Data file: No Export because no sound file uploaded"_s));
    }
}

// A feed held back by a sound that failed while another went is owed with its image: the next
// request that finds no sound to send (the failed episode left the feed) sends both, and the one
// after that sends nothing.
TEST_F(UploadStageTest, AFeedHeldBackForAFailedSoundIsOwedWithItsImage) {
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    makeFiles(qsizetype{60000});
    publishing::UploadList queue = threeEpisodesQueue(60000);
    queue.pop_back();
    server.setFaults({{u"fail_store_after"_s, 20000},
                      {u"fail_store_reply"_s, u"552 Disk full"_s},
                      {u"fail_store_suffix"_s, episodeSoundName(u"ART00002"_s) + u".part"_s}});
    EXPECT_FALSE(publishing::runUploadStage(job(queue)));
    ASSERT_TRUE(onServer(server, kRemote + kSoundName) == local(kLocalSound))
        << server.log().toStdString();
    EXPECT_FALSE(QFile::exists(server.home() + kRemote + u"POD00001.xml"_s));

    server.setFaults({});
    clearLists();
    EXPECT_TRUE(publishing::runUploadStage(job()));
    const QStringList texts = stageTexts();
    for (const QString& line :
         {u"UDP: Upload Auto: Sound file not uploaded: "_s + kLocalSound + u": Same dates"_s,
          u"UDP: Upload Auto: Upload: Image file: Last upload failed: sent again"_s,
          u"UDP: Upload Auto: Upload: Data file: Last upload failed: sent again"_s}) {
        EXPECT_TRUE(texts.contains(line)) << line.toStdString();
    }
    EXPECT_TRUE(onServer(server, kRemote + u"POD00001_20261213.jpg"_s) == local(kImage));
    EXPECT_TRUE(onServer(server, kRemote + u"POD00001.xml"_s) == local(kFeed));
    EXPECT_EQ(stores(server).filter(kSoundName).size(), 1);

    clearLists();
    const qsizetype storesBefore = stores(server).size();
    EXPECT_FALSE(publishing::runUploadStage(job()));
    EXPECT_EQ(stores(server).size(), storesBefore);
}

// A feed sent again names the image of its own day: the image goes with it, although the last
// send of the image (under the day before's name) reached the server.
TEST_F(UploadStageTest, AFeedSentAgainTakesTheImageOfItsDay) {
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    makeFiles(qsizetype{20000});
    server.setFaults({{u"refuse_store_suffix"_s, u".xml.part"_s}});
    EXPECT_FALSE(publishing::runUploadStage(job()));
    ASSERT_TRUE(onServer(server, kRemote + u"POD00001_20261213.jpg"_s) == local(kImage));

    server.setFaults({});
    clearLists();
    const QString nextDay = kUpload + u"POD00001_20261214.jpg"_s;
    site.writeFile(nextDay, QByteArray(3000, 'k'));
    publishing::UploadJob j = job();
    j.imagePath = nextDay;
    EXPECT_TRUE(publishing::runUploadStage(j));
    EXPECT_TRUE(
        loggedText(u"UDP: Upload Auto: Upload: Image file: Sent again with the data file"_s))
        << stageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(onServer(server, kRemote + u"POD00001_20261214.jpg"_s) == local(nextDay));
    EXPECT_TRUE(onServer(server, kRemote + u"POD00001.xml"_s) == local(kFeed));
    EXPECT_EQ(stores(server).filter(kSoundName).size(), 1);
}

// The show's folder shared with a web site and another show: their ".previous" files, and a case
// variant of ours, are none of the program's. A request sends its three files, on a server that
// renames over files and on one that does not, and each of them stays under its own name with its
// own bytes, with no word of them in the log.
TEST_F(UploadStageTest, ForeignAsidesInTheShowsFolderStayUnderTheirOwnNames) {
    makeFiles(qsizetype{20000});
    for (const bool noRenameOver : {false, true}) {
        SCOPED_TRACE(noRenameOver ? "refuses to rename over a file" : "renames over a file");
        QFile::remove(native(historyFile));
        clearLists();
        testsupport::FtpServerOptions options;
        options.noRenameOver = noRenameOver;
        FtpServer server(options);
        ASSERT_NO_FATAL_FAILURE(serve(server));
        const QStringList foreign{u"notes.txt.previous"_s, u"index.html.previous"_s,
                                  u"POD00002.xml.previous"_s, u"pod00001.xml.previous"_s};
        for (const QString& name : foreign) {
            QFile file(server.home() + kRemote + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_GT(file.write(name.toUtf8()), 0);
        }
        QFile live(server.home() + kRemote + u"POD00001.xml"_s);
        ASSERT_TRUE(live.open(QIODevice::WriteOnly));
        ASSERT_GT(live.write("<rss>the older feed</rss>"), 0);
        live.close();

        EXPECT_TRUE(publishing::runUploadStage(job()));

        const QString sent[][2] = {{kSoundName, kLocalSound},
                                   {u"POD00001_20261213.jpg"_s, kImage},
                                   {u"POD00001.xml"_s, kFeed}};
        for (const auto& [remote, source] : sent) {
            EXPECT_TRUE(onServer(server, kRemote + remote) == local(source))
                << remote.toStdString();
        }
        for (const QString& name : foreign) {
            EXPECT_EQ(onServer(server, kRemote + name), name.toUtf8()) << name.toStdString();
        }
        EXPECT_EQ(QDir(server.home() + kRemote).entryList(QDir::Files).size(), foreign.size() + 3);
        for (const QString& line : logged()) {
            EXPECT_FALSE(line.contains(u"left aside"_s)) << line.toStdString();
        }
    }
}

// A failed feed is remembered by what the request sends to, not by the file's name: with a dated
// feed name the next day's feed goes although its name is new and no sound changed, and a folder
// written with or without its final "/" is the same folder.
TEST_F(UploadStageTest, AFailedFeedGoesAgainToTheSameTargetWhateverItsDayOrSpelling) {
    struct Case {
        const char* name;
        QString firstFeed;
        QString nextFeed;
        QString firstFolder;
        QString nextFolder;
    };
    const QString today = kUpload + u"POD00001_20261213.xml"_s;
    const QString tomorrow = kUpload + u"POD00001_20261214.xml"_s;
    const Case cases[] = {
        {"a dated name, the next day", today, tomorrow, kRemote, kRemote},
        {"the folder without its final slash", kFeed, kFeed, kRemote, kRemote.chopped(1)},
        {"the folder with its final slash", kFeed, kFeed, kRemote.chopped(1), kRemote},
        {"a \".\" part inside the folder", kFeed, kFeed, kRemote, u"/feeds/./morning/"_s},
        {"a \".\" part at the folder's end", kFeed, kFeed, kRemote, u"/feeds/morning/."_s},
    };
    makeFiles(qsizetype{20000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(native(historyFile));
        clearLists();
        FtpServer server;
        ASSERT_NO_FATAL_FAILURE(serve(server));
        site.writeFile(c.firstFeed, kFeedText);
        site.writeFile(c.nextFeed, kFeedText + "<!-- next -->\n");
        PbTFlux.FTPDossier = c.firstFolder;
        server.setFaults({{u"refuse_store_suffix"_s, u".xml.part"_s}});
        publishing::UploadJob first = job();
        first.dataPath = c.firstFeed;
        EXPECT_FALSE(publishing::runUploadStage(first));
        ASSERT_TRUE(QFile::exists(server.home() + kRemote + kSoundName));

        server.setFaults({});
        clearLists();
        PbTFlux.FTPDossier = c.nextFolder;
        publishing::UploadJob next = job();
        next.dataPath = c.nextFeed;
        EXPECT_TRUE(publishing::runUploadStage(next));
        const QString remote = kRemote + QFileInfo(native(c.nextFeed)).fileName();
        EXPECT_TRUE(onServer(server, remote) == local(c.nextFeed)) << server.log().toStdString();
        EXPECT_EQ(received(server, u"STOR"_s).filter(kSoundName).size(), 1)
            << "the sound is not sent again";
        EXPECT_TRUE(
            loggedText(u"UDP: Upload Auto: Upload: Data file: Last upload failed: sent again"_s))
            << stageTexts().join(u'\n').toStdString();
    }
}

// A send of the feed counts as failed from before it starts until it reached the server: a
// program stopped during it (a kill, a power cut) sends the feed again at the next request.
TEST_F(UploadStageTest, AFeedSendCountsAsFailedUntilItEnded) {
    makeFiles(qsizetype{20000});
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    server.setFaults(
        {{u"delay_reply"_s, QJsonArray{FtpServer::timedFault(u"RNFR"_s, 0.5, u".xml.part"_s)}}});
    const auto dataMarks = [&] {
        QStringList marks;
        const QString text = QString::fromLatin1(history());
        const QRegularExpression line(u"^[^=\\n]* data=(\\d)\\r?$"_s,
                                      QRegularExpression::MultilineOption);
        for (auto m = line.globalMatch(text); m.hasNext();) {
            marks << m.next().captured(1);
        }
        return marks;
    };
    QStringList during;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (during.isEmpty() && server.log().contains(u"reply held"_s)) {
            during = dataMarks();
        }
    });
    poll.start(5);
    EXPECT_TRUE(publishing::runUploadStage(job()));
    poll.stop();
    EXPECT_EQ(during, QStringList{u"1"_s}) << history().data();
    EXPECT_EQ(dataMarks(), QStringList{u"0"_s}) << history().data();
}

// A server that misbehaves at the end of each file: a rename refused (553, 550) leaves the
// published feed as it was, a file kept short never takes its name nor counts as sent; with the
// server made good, the next request sends the three files whole.
TEST_F(UploadStageTest, RefusedRenamesAndShortFilesPublishNothingWrong) {
    const QByteArray olderFeed = "<rss version=\"2.0\"><channel><title>old</title></channel></rss>";
    const QJsonObject faults[] = {
        {{u"rename_part_code"_s, 553}},
        {{u"rename_part_code"_s, 550}},
        {{u"keep_bytes"_s, 1000}},
        {{u"keep_bytes"_s, 1000}, {u"refuse_size"_s, true}},
    };
    makeFiles(qsizetype{20000});
    for (const QJsonObject& fault : faults) {
        SCOPED_TRACE(QJsonDocument(fault).toJson(QJsonDocument::Compact).toStdString());
        forgetEarlierRequests();
        FtpServer server;
        ASSERT_NO_FATAL_FAILURE(serve(server));
        QFile older(server.home() + kRemote + u"POD00001.xml"_s);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        ASSERT_EQ(older.write(olderFeed), olderFeed.size());
        older.close();
        server.setFaults(fault);

        EXPECT_FALSE(publishing::runUploadStage(job()));
        EXPECT_TRUE(onServer(server, kRemote + u"POD00001.xml"_s) == olderFeed);
        EXPECT_EQ(QDir(server.home() + kRemote).entryList(QDir::Files),
                  QStringList{u"POD00001.xml"_s});
        EXPECT_FALSE(stored(kSong, u"DateModification"_s).has_value()) << history().data();
        EXPECT_EQ(soundPublishedMark(kEpisode), u"N"_s);
        bool incident = false;
        for (const QString& text : incidents()) {
            incident = incident || text.startsWith(u"Err:  UL: FTP: UploadFile error:"_s);
        }
        EXPECT_TRUE(incident) << incidents().join(u'\n').toStdString();

        server.setFaults(fault.contains(u"refuse_size"_s) ? QJsonObject{{u"refuse_size"_s, true}}
                                                          : QJsonObject{});
        EXPECT_TRUE(publishing::runUploadStage(job()));
        const QString sources[] = {kLocalSound, kImage, kFeed};
        const QString names[] = {kSoundName, u"POD00001_20261213.jpg"_s, u"POD00001.xml"_s};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(onServer(server, kRemote + names[i]) == local(sources[i]))
                << names[i].toStdString();
        }
        EXPECT_EQ(soundPublishedMark(kEpisode), u"O"_s);
    }
}

// A listing that never ends at the walk: the reading fails with its own text as an incident,
// the memory it took stays bounded, and the files still go by their full remote names.
TEST_F(UploadStageTest, AnEndlessListingAtTheWalkFailsWithinBoundedMemory) {
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    server.setFaults({{u"endless_listing"_s, true}});
    makeFiles(qsizetype{20000});
    QFile statm(u"/proc/self/statm"_s);
    const auto resident = [&statm] {
        statm.open(QIODevice::ReadOnly);
        const qint64 pages = statm.readAll().split(' ').value(1).toLongLong();
        statm.close();
        return pages * 4096;
    };
    const qint64 before = resident();

    EXPECT_TRUE(publishing::runUploadStage(job()));

    // Far below what an unbounded listing takes (gigabytes within seconds), with room for the
    // sanitizers' own memory.
    EXPECT_LT(resident() - before, 1024LL * 1024 * 1024);
    EXPECT_TRUE(incidents().contains(u"Err:  UL: FTP: Reading Folder: The folder's listing is too "
                                     "long (over 16777216 bytes or 100000 entries)"_s))
        << incidents().join(u'\n').toStdString();
    expectThreeArrived(server);
}

TEST_F(UploadStageTest, SlowServerKeepsTheWindowAliveAndMovesTheBar) {
    FtpServerOptions options;
    options.uploadBytesPerSecond = 200 * 1024;
    // Without it this machine's TCP may take the whole file at once, and the bar has nothing to
    // follow.
    options.dataReceiveBuffer = FtpServerOptions::kSmallWindow;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    makeFolder(server);
    useServer(server);
    constexpr int kSize = 3 * 1024 * 1024;
    makeFiles(qsizetype{kSize});
    QElapsedTimer clock;
    // The sound's bar, as the page shows it at each progress event, and when.
    QList<std::pair<qint64, int>> bar;
    QObject::connect(
        main->FileTransferUL[0], &publishing::FileTransfer::FileTransferProgress, main, [&] {
            if (!main->ProgressBar1->isHidden() && main->ProgressBar1->maximum() == kSize) {
                bar << std::pair{clock.elapsed(), main->ProgressBar1->value()};
            }
        });
    // Each pause of the event loop: when it ended and how long it was.
    QList<std::pair<qint64, qint64>> pauses;
    qint64 last = -1;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0) {
            pauses << std::pair{now, now - last};
        }
        last = now;
    });
    clock.start();
    probe.start();

    EXPECT_TRUE(publishing::runUploadStage(job()));

    probe.stop();
    EXPECT_GT(clock.elapsed(), 10000) << "the throttle held the sound for seconds";
    ASSERT_GT(bar.size(), 5);
    for (qsizetype i = 1; i < bar.size(); ++i) {
        EXPECT_LE(bar[i - 1].second, bar[i].second) << "the bar never goes back";
    }
    EXPECT_EQ(bar.back().second, kSize);
    // The system holds a few hundred kilobytes in flight: the bar moves with the server's
    // reading, a dozen steps or more over the 3 MB.
    QSet<int> before;
    for (const auto& [when, value] : bar) {
        if (value < kSize) {
            before.insert(value);
        }
    }
    EXPECT_GE(before.size(), 5) << "the bar moved before the end";
    // The window keeps answering while the bytes move and while the throttled server still reads
    // what the network holds after the last byte, until its confirmation.
    ASSERT_GT(pauses.size(), 100);
    qint64 widest = 0;
    qint64 widestEnd = 0;
    for (const auto& [end, length] : pauses) {
        if (length > widest) {
            widest = length;
            widestEnd = end;
        }
    }
    // A window held by the transfer would show one pause as long as the upload (over 10 s,
    // longer on a busy machine), so the bound is a share of the upload's own time.
    EXPECT_LT(widest, clock.elapsed() / 4) << "the longest time without events, ms, ending at "
                                           << widestEnd << " ms of " << clock.elapsed();
    RecordProperty("widest_pause_ms", std::to_string(widest));
    expectThreeArrived(server);
}

TEST_F(UploadStageTest, SessionEndCancelsTheSoundAndRecordsNothing) {
    FtpServerOptions options;
    options.uploadBytesPerSecond = 200 * 1024;
    // The sound is still under way when it has reported 600 KB, not all in the system's buffers.
    options.dataReceiveBuffer = FtpServerOptions::kSmallWindow;
    FtpServer server(options);
    ASSERT_NO_FATAL_FAILURE(serve(server));
    makeFiles(qsizetype{3 * 1024 * 1024});
    QElapsedTimer sinceEnd;
    QObject::connect(main->FileTransferUL[0], &publishing::FileTransfer::FileTransferProgress, main,
                     [&](qint64 done, qint64) {
                         if (!sinceEnd.isValid() && done >= 600 * 1024) {
                             sinceEnd.start();
                             platform::win::SessionEnd::requestEnd(SIGTERM);
                         }
                     });

    const bool sent = publishing::runUploadStage(job());
    const qint64 ending = sinceEnd.isValid() ? sinceEnd.elapsed() : -1;
    platform::win::SessionEnd::resetForTests();

    EXPECT_FALSE(sent);
    ASSERT_GE(ending, 0) << "the sound was under way";
    EXPECT_LT(ending, 2000) << "the stage returned soon after the end was asked, ms";
    EXPECT_TRUE(history().isEmpty()) << history().data();
    EXPECT_EQ(soundPublishedMark(kEpisode), u"N"_s);
    EXPECT_TRUE(arrivals(server).isEmpty()) << server.log().toStdString();
    EXPECT_FALSE(QFile::exists(server.home() + kRemote + kSoundName));
    EXPECT_TRUE(loggedText(
        u"UDP: Upload Auto: Upload: Data file: No Export because no sound file uploaded"_s));
}

TEST_F(UploadStageTest, ErrorFlagsAreLoggedAtEachStepAndTheUploadFlagStopsTheSending) {
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    makeFiles(qsizetype{20000});

    // The folder flag alone is only logged.
    Lib_Public::PbBErrorSetCurrentDirectoryFTP = true;
    EXPECT_TRUE(publishing::runUploadStage(job()));
    EXPECT_EQ(stageTexts().count(u"PbBErrorSetCurrentDirectoryFTP: True"_s), 3);
    EXPECT_EQ(stageTexts().count(u"PbBErrorUploadFTP: False"_s), 3);
    EXPECT_EQ(arrivals(server).size(), 3);

    // The upload flag: nothing is sent, no splash, the connection stays open, the flag is
    // cleared at the end.
    QFile::remove(native(historyFile));
    clearLists();
    Lib_Public::PbBErrorUploadFTP = true;
    const qsizetype quits = server.log().count(u"<- QUIT"_s);
    QStringList splash;
    publishing::UploadSplashObserver::Guard watch([&](const QString& text) { splash << text; });
    EXPECT_FALSE(publishing::runUploadStage(job()));
    QStringList expected{u"UDP: Upload Auto: Open Connection"_s};
    expected << framed(u"UDP: Upload Auto: Start"_s) << framed(u"UDP: Upload Auto: End"_s);
    EXPECT_EQ(stageTexts(), expected);
    EXPECT_EQ(arrivals(server).size(), 3);
    EXPECT_EQ(server.log().count(u"<- QUIT"_s), quits);
    EXPECT_TRUE(splash.isEmpty());
    EXPECT_FALSE(FrmMsg::isLoaded());
    EXPECT_FALSE(Lib_Public::PbBErrorUploadFTP);
    EXPECT_TRUE(Lib_Public::PbBErrorSetCurrentDirectoryFTP) << "only the upload flag is cleared";
    EXPECT_TRUE(history().isEmpty());
    main->FileTransferUL[0]->Disconnect();
}

TEST_F(UploadStageTest, HistoryThatCannotBeWrittenIsOneErrorAndTheSoundStillCounts) {
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    makeFiles(qsizetype{20000});
    // The history's name is taken by a folder: no save can replace it.
    ASSERT_TRUE(QDir().mkpath(native(historyFile)));

    EXPECT_TRUE(publishing::runUploadStage(job()));

    expectThreeArrived(server);
    EXPECT_EQ(testsupport::errorEntries(u"FrmSetup:LabelDataArrivalUDP_Change"_s).size(), 1)
        << incidents().join(u'\n').toStdString();
    EXPECT_FALSE(loggedText(u"UDP: 00000001: DateCreation: "_s));
    EXPECT_EQ(soundPublishedMark(kEpisode), u"O"_s);
}

TEST_F(UploadStageTest, SoundThatCannotBeCopiedIsNotSent) {
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    makeFiles(qsizetype{20000});
    // The upload folder's name is taken by a file: the copy fails, and nothing may go in its
    // place.
    const QString blocked = u"C:\\Tarvik\\Blocked\\"_s;
    site.writeFile(blocked.chopped(1), "not a folder");
    publishing::UploadJob j = job();
    j.uploadFolder = blocked;
    j.soundPath = blocked + kSoundName;

    EXPECT_FALSE(publishing::runUploadStage(j));

    EXPECT_TRUE(stores(server).isEmpty()) << server.log().toStdString();
    EXPECT_FALSE(loggedText(u"UDP: Upload Auto: Upload: Sound file: "_s + blocked + kSoundName));
    EXPECT_TRUE(loggedText(
        u"UDP: Upload Auto: Upload: Data file: No Export because no sound file uploaded"_s));
    EXPECT_TRUE(history().isEmpty());
    EXPECT_EQ(soundPublishedMark(kEpisode), u"N"_s);
}

TEST_F(UploadStageTest, DevelopmentModeSendsNothingAndRecordsNothing) {
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    makeFiles(qsizetype{20000});
    const auto before = episodeRecords();
    Lib_Public::PbBModeDeveloppement = true;

    EXPECT_FALSE(publishing::runUploadStage(job()));

    EXPECT_TRUE(stores(server).isEmpty()) << server.log().toStdString();
    EXPECT_FALSE(server.log().contains(u"<- QUIT"_s)) << "the connection is left open";
    EXPECT_TRUE(history().isEmpty());
    EXPECT_EQ(episodeRecords(), before);
    const QStringList texts = stageTexts();
    EXPECT_FALSE(texts.contains(u"UDP: Upload Auto: Open Connection"_s));
    EXPECT_FALSE(texts.contains(u"UDP: Upload Auto: Close Connection"_s));
    for (const QString& line : {u"UDP: Upload Auto: Upload: Sound file: "_s + kUpload + kSoundName,
                                u"UDP: Upload Auto: Upload: Image file: "_s + kImage,
                                u"UDP: Upload Auto: Upload: XML file  : "_s + kFeed}) {
        EXPECT_TRUE(texts.contains(line)) << line.toStdString();
    }
    EXPECT_TRUE(local(kUpload + kSoundName) == local(kLocalSound)) << "the copy is still made";
}

TEST_F(UploadStageTest, QueueRowsWithoutSuiteSoundOrWithForeignNames) {
    FtpServer server;
    ASSERT_NO_FATAL_FAILURE(serve(server));
    makeFiles(qsizetype{20000});
    // A track that the recorder table knows but whose suite sound is missing.
    ASSERT_NO_FATAL_FAILURE(testsupport::putRecorderRow(u"00004321"_s, u"1"_s));
    const QString known = main->DetermineDossierSonTK(u"00004321"_s, 0);
    ASSERT_FALSE(known.isEmpty());
    const QString missingLocal = u"C:\\Tarvik\\Sons\\gone.mp3"_s;
    const publishing::UploadList queue{
        {u"unknown.mp3"_s, kLocalSound, u"99999999"_s},
        {u"nosuite.mp3"_s, kLocalSound, u"00004321"_s},
        {u"gone.mp3"_s, missingLocal, kSong},
        {u"sub/x.mp3"_s, kLocalSound, u"00000002"_s},
        {u".."_s, kLocalSound, u"00000002"_s},
        {u"C:x.mp3"_s, kLocalSound, u"00000002"_s},
        {QString(), kLocalSound, u"00000002"_s},
    };
    publishing::UploadJob j = job(queue);
    j.imageReady = false;
    j.dataReady = false;
    const auto uploadFolder = [this] {
        const QStringList names =
            QDir(native(kUpload)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        return QSet<QString>(names.begin(), names.end());
    };
    const QSet<QString> uploadBefore = uploadFolder();

    EXPECT_FALSE(publishing::runUploadStage(j)) << "no feed was sent";

    EXPECT_EQ(arrivals(server),
              (QStringList{kRemote + u"unknown.mp3"_s, kRemote + u"nosuite.mp3"_s}));
    const QStringList texts = stageTexts();
    for (const QString& line : {
             u"UDP: File not found: 99999999.s48"_s,
             u"UDP: File not found: "_s + known + u"00004321.s48"_s,
             u"UDP: Upload Auto: Sound file not found: "_s + missingLocal,
             u"UDP: Upload Auto: Sound file not uploaded: sub/x.mp3: Not a file name"_s,
             u"UDP: Upload Auto: Sound file not uploaded: ..: Not a file name"_s,
             u"UDP: Upload Auto: Sound file not uploaded: C:x.mp3: Not a file name"_s,
             u"UDP: Upload Auto: Sound file not uploaded: : Not a file name"_s,
             u"UDP: Upload Auto: No Image file to upload"_s,
             u"UDP: Upload Auto: No Data file to upload"_s,
         }) {
        EXPECT_TRUE(texts.contains(line)) << line.toStdString();
    }
    // No track's section for a row without a suite sound, nor for a sound that did not go; the
    // sounds that went are remembered under the names they went by, and no other.
    const QString sent = QString::fromLatin1(history());
    EXPECT_EQ(sent.count(u'['), 1) << history().data();
    EXPECT_TRUE(sent.startsWith(u"[Feedmill sent sounds]"_s)) << history().data();
    EXPECT_TRUE(sent.contains(u"/feeds/morning/|unknown.mp3="_s)) << history().data();
    EXPECT_TRUE(sent.contains(u"/feeds/morning/|nosuite.mp3="_s)) << history().data();
    EXPECT_FALSE(sent.contains(u"gone.mp3"_s)) << history().data();
    EXPECT_EQ(uploadFolder(), QSet<QString>(uploadBefore) << u"nosuite.mp3"_s << u"unknown.mp3"_s);
    EXPECT_FALSE(QFileInfo::exists(native(kUpload + u"sub"_s)));
    EXPECT_FALSE(QFileInfo::exists(native(u"C:\\Tarvik\\x.mp3"_s)));
    EXPECT_FALSE(QFileInfo::exists(native(u"C:\\x.mp3"_s)));
    EXPECT_EQ(stores(server).size(), 2);
    EXPECT_EQ(soundPublishedMark(kEpisode), u"N"_s) << "no row carried the episode's own sound";
}

TEST_F(UploadStageTest, WithoutQueueTheEpisodeSoundGoesAndOnlyThatEpisodeIsMarked) {
    FtpServerOptions readOnly;
    readOnly.readOnly = true;
    makeFiles(qsizetype{20000});
    site.writeFile(kUpload + kSoundName, local(kLocalSound));
    const auto before = episodeRecords();
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "read-only" : "writable");
        FtpServer server(refused ? readOnly : FtpServerOptions{});
        ASSERT_NO_FATAL_FAILURE(serve(server));
        clearLists();
        // The buffer holds another episode, as the feed writer leaves it.
        ASSERT_EQ(db::getEqualKey0(0, 1, 44, u"ART00003"_s, u"test"_s), 0);

        EXPECT_EQ(publishing::runUploadStage(job({})), !refused);

        EXPECT_TRUE(loggedText(u"UDP: Upload Auto: Upload: Sound: Nb sound files: 0"_s));
        EXPECT_TRUE(loggedText(u"UDP: Upload Auto: Upload: Sound file: "_s + kUpload + kSoundName));
        // No sound's dates on this road; only the image's and the feed's sends are remembered.
        EXPECT_FALSE(history().contains("[" + kSong.toLatin1() + "]")) << "no history on this road";
        const auto after = episodeRecords();
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [code, record] : before) {
            SCOPED_TRACE(code.toStdString());
            QByteArray expected = record;
            if (code == kEpisode && !refused) {
                expected[db::TBtrBuf044::SonPublie.offset] = 'O';
            }
            EXPECT_EQ(after.at(code), expected);
        }
        if (!refused) {
            expectThreeArrived(server);
        }
    }
}

} // namespace

} // namespace uploadstagetest

// A datagram sent by another process travels the whole publication road: the request, the
// pipeline's sound, image and feed, and the upload stage's transfers to the test FTP server.
// The server's disk and log, curl's downloads, mutagen, xmllint and feedparser are the outside
// checks.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/frm_msg.h"
#include "common/hidden_label.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve_buffers.h"
#include "error_entries.h"
#include "ini_file.h"
#include "log_capture.h"
#include "logged_lines.h"
#include "mainwindow/frm_main.h"
#include "outside_tool.h"
#include "platform/controls/text_box.h"
#include "platform/win/ansi.h"
#include "platform/win/session_end.h"
#include "publication_road_fixture.h"
#include "publishing/request_runner.h"
#include "settings/frm_setup.h"
#include "silent_listener.h"
#include "udp_sender.h"

using namespace Qt::StringLiterals;
namespace roadtest {

using testsupport::FtpServer;
using testsupport::FtpServerOptions;
using A = Lib_Data_BTRieve::TBtrBuf044;

namespace {

const QString kNoImage =
    u"UDP: Upload Auto: Upload: Image file: No Export because no sound file uploaded"_s;
const QString kNoData =
    u"UDP: Upload Auto: Upload: Data file: No Export because no sound file uploaded"_s;

QStringList framed(const QString& text) {
    return {QString(text.size(), u'='), text, QString(text.size(), u'=')};
}

class PublicationRoad : public PublicationRoadTest {
protected:
    // The texts of the day files alone, in order.
    QStringList dayFileTexts() const {
        QStringList texts;
        QDirIterator it(native(Lib_Public::PbSDossierLog), {u"*.Log"_s}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) {
                for (const QString& l : platform::win::fromAnsi(f.readAll()).split(u"\r\n"_s)) {
                    if (!l.isEmpty()) {
                        texts << testsupport::logText(l);
                    }
                }
            }
        }
        return texts;
    }
    QStringList threeRemotes() const {
        return {kRemote + kSoundName, kRemote + kImageName, kRemote + kFeedName};
    }
    // The three files reached the server whole, each through a temporary name, in order.
    void expectThreeArrived() const {
        EXPECT_EQ(arrivals().mid(arrivals().size() - 3), threeRemotes())
            << server->log().toStdString();
        for (const QString& stor : stores()) {
            EXPECT_TRUE(stor.endsWith(u".part"_s)) << stor.toStdString();
        }
        const QString names[] = {kSoundName, kImageName, kFeedName};
        for (const QString& name : names) {
            EXPECT_TRUE(onServer(kRemote + name) == site.readFile(pipelinetest::kUpload + name))
                << name.toStdString();
        }
    }
    std::optional<QString> stored(const QString& key) const {
        return testsupport::iniValue(history(), kSong, key);
    }
    // The suite sound's dates as the system tells them.
    QString modificationDate() const {
        return testsupport::runTool(u"/usr/bin/date"_s,
                                    {u"-r"_s, native(kSuiteSound), u"+%Y%m%d%H%M%S"_s})
            .trimmed();
    }
    QString creationDate() const {
        const qint64 birth =
            testsupport::runTool(u"/usr/bin/stat"_s, {u"-c"_s, u"%W"_s, native(kSuiteSound)})
                .trimmed()
                .toLongLong();
        return birth == 0 ? modificationDate()
                          : QDateTime::fromSecsSinceEpoch(birth).toString(u"yyyyMMddHHmmss"_s);
    }
    // No log line, incident or error entry shows the password.
    void expectPasswordNowhere(const QString& password) const {
        for (const QString& line : logLines()) {
            EXPECT_FALSE(line.contains(password)) << line.toStdString();
        }
        for (const QString& entry : testsupport::errorEntries()) {
            EXPECT_FALSE(entry.contains(password)) << entry.toStdString();
        }
    }
};

TEST_F(PublicationRoad, ADatagramPutsTheSoundTheImageAndTheFeedOnTheServer) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(updateField(44, kEpisode, A::SonPublie, u"N"_s));
    ASSERT_TRUE(history().isEmpty());

    ASSERT_NO_FATAL_FAILURE(sendTrackRequest());

    expectThreeArrived();
    // Another client downloads what the upload folder holds.
    const QString downloads = site.root() + u"/downloads"_s;
    ASSERT_TRUE(QDir().mkpath(downloads));
    for (const QString& name : {kSoundName, kImageName, kFeedName}) {
        testsupport::runTool(u"curl"_s, {u"-sS"_s, u"-o"_s, downloads + u'/' + name,
                                         u"ftp://%1:%2@127.0.0.1:%3%4%5"_s.arg(
                                             FtpServer::user(), FtpServer::password(),
                                             QString::number(server->port()), kRemote, name)});
        QFile got(downloads + u'/' + name);
        ASSERT_TRUE(got.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(got.readAll() == site.readFile(pipelinetest::kUpload + name))
            << name.toStdString();
    }
    EXPECT_TRUE(site.readFile(pipelinetest::kUpload + kImageName) == site.readFile(kShowImage));
    // The sound: MPEG-1 Layer III, 44100 Hz, 128 kbit/s, as long as the suite sound.
    const QString info = testsupport::runTool(
        u"/usr/bin/python3"_s, {u"-c"_s,
                                u"import sys, mutagen.mp3\ni = mutagen.mp3.MP3(sys.argv[1]).info\n"
                                "s = mutagen.mp3.MP3(sys.argv[2]).info\n"
                                "print(i.version, i.layer, i.sample_rate, round(i.bitrate / 1000), "
                                "abs(i.length - s.length) < 0.1)"_s,
                                downloads + u'/' + kSoundName, native(kSuiteSound)});
    EXPECT_EQ(info.trimmed(), u"1 3 44100 128 True"_s);
    testsupport::runTool(u"xmllint"_s, {u"--noout"_s, downloads + u'/' + kFeedName});
    const QString feed = testsupport::runTool(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import sys, feedparser\nd = feedparser.parse(sys.argv[1])\n"
         "print(d.bozo)\nprint(d.feed.title)\nprint('|'.join(e.title for e in d.entries))"_s,
         downloads + u'/' + kFeedName});
    // The feed writes a straight apostrophe as "´".
    EXPECT_EQ(feed.trimmed().split(u'\n'),
              (QStringList{u"False"_s, u"Le Journal de l´Été"_s, kEpisodeTitle}));

    // The history holds the suite sound's dates as the file system tells them.
    EXPECT_EQ(stored(u"DateModification"_s), modificationDate());
    EXPECT_EQ(stored(u"DateCreation"_s), creationDate());
    EXPECT_EQ(soundPublishedMark(), u"O"_s);

    // The day file holds the stage from its connection to its framed end, in order.
    const QStringList day = dayFileTexts();
    QStringList milestones{u"UDP: Upload Auto: Open Connection"_s};
    milestones << framed(u"UDP: Upload Auto: Start"_s)
               << u"-Sounds Files-----------------------: Start"_s
               << u"UDP: Upload Auto: Upload: Sound file: "_s + pipelinetest::kUpload + kSoundName
               << u"UDP: 00001234: DateCreation: "_s + creationDate() + u" |DateModification: "_s +
                      modificationDate()
               << u"-Sounds Files-----------------------: End"_s
               << u"-Image File-------------------------: Start"_s
               << u"UDP: Upload Auto: Upload: Image file: "_s + pipelinetest::kUpload + kImageName
               << u"-Image File-------------------------: End"_s
               << u"-Data File--------------------------: Start"_s
               << u"UDP: Upload Auto: Upload: XML file  : "_s + pipelinetest::kUpload + kFeedName
               << u"-Data File--------------------------: Fin"_s
               << u"UDP: Upload Auto: Close Connection"_s << framed(u"UDP: Upload Auto: End"_s);
    qsizetype at = day.indexOf(milestones.front());
    ASSERT_GE(at, 0) << day.join(u'\n').toStdString();
    for (const QString& m : milestones) {
        const qsizetype found = day.indexOf(m, at);
        EXPECT_GE(found, at) << m.toStdString() << "\n" << day.join(u'\n').toStdString();
        at = std::max(at, found);
    }
    EXPECT_FALSE(day.contains(u"UDP: Not published: stamp put back: ART00001"_s));
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());
    expectPasswordNowhere(FtpServer::password());
}

TEST_F(PublicationRoad, TheSameDatagramAgainSendsNothingUntilTheSuiteSoundChanges) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(sendTrackRequest());
    const QByteArray first = history();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_EQ(stores().size(), 3);
    const QString stamp = field(44, kEpisode, A::DateAPublier);

    // Again: nothing goes, the history stays byte for byte, the stamp is put back.
    clearLog();
    ASSERT_NO_FATAL_FAILURE(sendTrackRequest());
    EXPECT_EQ(stores().size(), 3);
    EXPECT_EQ(history(), first);
    const QStringList texts = logTexts();
    EXPECT_TRUE(texts.contains(u"UDP: Upload Auto: Sound file not uploaded: "_s +
                               pipelinetest::kUpload + kSoundName + u": Same dates"_s))
        << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.contains(kNoImage));
    EXPECT_TRUE(texts.contains(kNoData));
    EXPECT_TRUE(texts.contains(u"UDP: Not published: stamp put back: ART00001"_s));
    EXPECT_EQ(field(44, kEpisode, A::DateAPublier), stamp);

    // The stored creation date changed alone: still nothing.
    ASSERT_TRUE(
        Lib_Main::EcritureIni(historyPath(), kSong, u"DateCreation"_s, u"19990101000000"_s));
    const QByteArray creationChanged = history();
    ASSERT_NO_FATAL_FAILURE(sendTrackRequest());
    EXPECT_EQ(stores().size(), 3);
    EXPECT_EQ(history(), creationChanged);

    // The suite sound touched: the three files go again, with the sound's new dates.
    testsupport::runTool(u"/usr/bin/touch"_s,
                         {u"-d"_s, u"2026-12-14 09:30:15"_s, native(kSuiteSound)});
    clearLog();
    ASSERT_NO_FATAL_FAILURE(sendTrackRequest());
    EXPECT_EQ(stores().size(), 6);
    expectThreeArrived();
    EXPECT_EQ(stored(u"DateModification"_s), u"20261214093015"_s);
    EXPECT_EQ(stored(u"DateCreation"_s), creationDate());
}

TEST_F(PublicationRoad, AShowFolderWithOrWithoutItsFinalSlashGetsTheSameFiles) {
    // As typed on the show page, and as the test window's "Transférer" hands it over.
    for (const QString& folder : {u"/feeds/morning"_s, u"/feeds/morning/"_s}) {
        SCOPED_TRACE(folder.toStdString());
        QFile::remove(native(historyPath()));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(
            updateField(43, kShow, Lib_Data_BTRieve::TBtrBuf043::FTPDossier, folder));
        ASSERT_NO_FATAL_FAILURE(sendTrackRequest());
        expectThreeArrived();
        EXPECT_EQ(QDir(server->home() + u"/feeds"_s)
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{u"morning"_s});
        EXPECT_EQ(soundPublishedMark(), u"O"_s);
    }
}

// The per-track file names the track's sound; the working copy takes that name's title, which
// may hold anything. Whatever it holds, the copy is made and deleted in the upload folder: the
// files beside the track's sound stay byte for byte.
TEST_F(PublicationRoad, ATrackSoundNamedOddlyLeavesTheFilesBesideItAlone) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QString folder = u"C:\\Jingles\\"_s;
    const QByteArray sentinel("the suite's own working file");
    site.writeFile(folder + u"JIN00001.mp2"_s, sentinel);
    site.writeFile(folder + u"D_JIN00001.mp2"_s, sentinel);
    const struct {
        QString value; // "Serveur" of the per-track file
        QString file;  // the file it names
    } cases[] = {
        {folder + u"x/../../Jingles/JIN00001.s48"_s, folder + u"JIN00001.s48"_s},
        {folder + u"D:JIN00001.s48"_s, folder + u"D:JIN00001.s48"_s},
        {folder + u"..JIN00001.s48"_s, folder + u"..JIN00001.s48"_s},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(makeSuiteSound(c.file, 1));
    }
    const auto besideTheSource = [&] {
        QMap<QString, QByteArray> files;
        const QDir dir(native(folder));
        for (const QString& name :
             dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            files[name] = site.readFile(folder + name);
        }
        return files;
    };
    const QMap<QString, QByteArray> before = besideTheSource();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QFile::remove(native(pipelinetest::kUpload + kSoundName));
        site.writeFile(kTrackIni,
                       testsupport::iniBytes({{u"CodeMorceau"_s, {{u"Id"_s, kSong}}},
                                              {u"FichierSon"_s, {{u"Serveur"_s, c.value}}}}));
        ASSERT_NO_FATAL_FAILURE(sendTrackRequest());
        EXPECT_EQ(besideTheSource(), before);
        EXPECT_EQ(field(44, kEpisode, A::FichierLocal).trimmed(),
                  pipelinetest::kUpload + kSoundName)
            << "the track was converted";
        EXPECT_TRUE(fileThere(pipelinetest::kUpload + kSoundName));
        EXPECT_TRUE(QDir(native(pipelinetest::kUpload))
                        .entryList({u"*.mp2"_s}, QDir::Files | QDir::Hidden)
                        .isEmpty())
            << "the working copy is gone";
    }
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());
}

TEST_F(PublicationRoad, InDevelopmentModeTheDatagramSendsAndRecordsNothing) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(updateField(44, kEpisode, A::SonPublie, u"N"_s));
    const QString stampBefore = field(44, kEpisode, A::DateAPublier);
    Lib_Public::PbBModeDeveloppement = true;

    sendTrackRequest();
    Lib_Public::PbBModeDeveloppement = false;

    EXPECT_TRUE(stores().isEmpty()) << server->log().toStdString();
    EXPECT_FALSE(server->log().contains(u"<- QUIT"_s));
    EXPECT_TRUE(history().isEmpty());
    EXPECT_EQ(soundPublishedMark(), u"N"_s);
    EXPECT_EQ(field(44, kEpisode, A::DateAPublier), stampBefore);
    const QStringList texts = logTexts();
    EXPECT_FALSE(texts.contains(u"UDP: Upload Auto: Open Connection"_s));
    EXPECT_TRUE(texts.contains(u"UDP: Upload Auto: Upload: Sound file: "_s + pipelinetest::kUpload +
                               kSoundName))
        << texts.join(u'\n').toStdString();
}

struct Failure {
    const char* name;
    FtpServerOptions options;
    bool stopped = false;
    bool wrongPassword = false;
    // The server is killed once the sound's temporary file holds bytes.
    bool killDuringSound = false;
    const char* incident = "";
    // What the server answered, as its log holds it (empty: nothing to look for).
    const char* reply = "";
};

TEST_F(PublicationRoad, AFailedTransferLeavesNothingAndTheSameDatagramLaterSendsAll) {
    FtpServerOptions readOnly;
    readOnly.readOnly = true;
    FtpServerOptions fullDisk;
    fullDisk.diskBytes = 16 * 1024;
    FtpServerOptions slow;
    slow.uploadBytesPerSecond = 200 * 1024;
    const Failure cases[] = {
        {"server stopped", {}, true, false, false, "Err:  UL: FTP: Connect error:"},
        {"wrong password", {}, false, true, false, "Err:  UL: FTP: Connect error:", "-> 530 "},
        {"read-only user", readOnly, false, false, false,
         "Err:  UL: FTP: UploadFile error:", "-> 550 "},
        {"full disk", fullDisk, false, false, false, "Err:  UL: FTP: UploadFile error:", "-> 426 "},
        {"server killed", slow, false, false, true, "Err:  UL: FTP: UploadFile error:"},
    };
    // A sound long enough for the throttled transfer to be caught in its middle.
    ASSERT_NO_FATAL_FAILURE(makeSuiteSound(kSuiteSound, 120));
    const QString wrong = u"s3cr&t-Wrong"_s;
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(native(historyPath()));
        ASSERT_NO_FATAL_FAILURE(updateField(44, kEpisode, A::SonPublie, u"N"_s));
        ASSERT_NO_FATAL_FAILURE(setPassword(c.wrongPassword ? wrong : FtpServer::password()));
        ASSERT_NO_FATAL_FAILURE(startServer(c.options));
        if (c.stopped) {
            server->stop();
        }
        const QString stampBefore = field(44, kEpisode, A::DateAPublier);
        const QString partFile = server->home() + kRemote + kSoundName + u".part"_s;
        bool killed = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (c.killDuringSound && !killed && QFileInfo(partFile).size() > 0) {
                server->kill();
                killed = true;
            }
        });
        watch.start(5);
        clearLog();

        ASSERT_NO_FATAL_FAILURE(sendTrackRequest());
        watch.stop();

        EXPECT_EQ(killed, c.killDuringSound);
        const QStringList texts = logTexts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
            return t.startsWith(QLatin1String(c.incident));
        })) << texts.join(u'\n').toStdString();
        if (c.stopped) {
            EXPECT_TRUE(texts.contains(u"Upload: Not connected"_s));
        }
        if (*c.reply != '\0') {
            EXPECT_TRUE(server->log().contains(QLatin1String(c.reply)))
                << server->log().toStdString();
        }
        EXPECT_FALSE(QFile::exists(server->home() + kRemote + kSoundName));
        EXPECT_FALSE(QFile::exists(server->home() + kRemote + kImageName));
        EXPECT_FALSE(QFile::exists(server->home() + kRemote + kFeedName));
        EXPECT_TRUE(texts.contains(kNoImage));
        EXPECT_TRUE(texts.contains(kNoData));
        EXPECT_EQ(stored(u"DateModification"_s), std::nullopt);
        EXPECT_EQ(soundPublishedMark(), u"N"_s);
        EXPECT_TRUE(texts.contains(u"UDP: Not published: stamp put back: ART00001"_s));
        EXPECT_EQ(field(44, kEpisode, A::DateAPublier), stampBefore);
        expectPasswordNowhere(wrong);
        expectPasswordNowhere(FtpServer::password());

        // The server made good: the same datagram sends the three files whole.
        ASSERT_NO_FATAL_FAILURE(setPassword(FtpServer::password()));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(sendTrackRequest());
        expectThreeArrived();
        EXPECT_EQ(stored(u"DateModification"_s), modificationDate());
        EXPECT_EQ(soundPublishedMark(), u"O"_s);
    }
}

} // namespace

namespace {

TEST_F(PublicationRoad, ASessionEndDuringTheSoundCancelsItAndRecordsNothing) {
    // The server reads slowly: the sound's bytes wait in the sockets and the client waits for
    // the server's answer to the store, the moment a session end must still stop it.
    FtpServerOptions slow;
    slow.uploadBytesPerSecond = 16 * 1024;
    ASSERT_NO_FATAL_FAILURE(startServer(slow));
    ASSERT_NO_FATAL_FAILURE(updateField(44, kEpisode, A::SonPublie, u"N"_s));
    const QString stampBefore = field(44, kEpisode, A::DateAPublier);
    const QString partFile = server->home() + kRemote + kSoundName + u".part"_s;
    // The signal comes as the session's end sends it, from outside the event loop.
    ASSERT_NE(platform::win::SessionEnd::install(), nullptr);
    std::atomic<bool> stop{false};
    std::atomic<bool> signalled{false};
    std::thread watcher([&] {
        while (!stop && !QFileInfo::exists(partFile)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!stop) {
            signalled = ::kill(::getpid(), SIGTERM) == 0;
        }
    });

    sendTrackRequest();
    stop = true;
    watcher.join();
    // Later tests of this process find the session running and SIGTERM as it was.
    QCoreApplication::processEvents();
    platform::win::SessionEnd::resetForTests();
    std::signal(SIGTERM, SIG_DFL);

    ASSERT_TRUE(signalled);
    EXPECT_FALSE(QFile::exists(server->home() + kRemote + kSoundName))
        << server->log().toStdString();
    EXPECT_FALSE(arrivals().contains(kRemote + kSoundName));
    EXPECT_TRUE(history().isEmpty()) << history().toStdString();
    EXPECT_EQ(soundPublishedMark(), u"N"_s);
    EXPECT_EQ(field(44, kEpisode, A::DateAPublier), stampBefore);
    EXPECT_TRUE(logTexts().contains(u"UDP: Not published: stamp put back: ART00001"_s))
        << logTexts().join(u'\n').toStdString();
}

} // namespace

namespace {

// An episode with its own local sound, published by its page's "Publier" button, the feed
// written as HTML.
class PublishButtonRoad : public PublicationRoad {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PublicationRoad::SetUp());
        setOption(2, true);
        QDir().mkpath(native(u"C:\\Sons\\"_s));
        testsupport::runTool(u"ffmpeg"_s,
                             {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                              u"-i"_s, u"sine=frequency=660:duration=2"_s, u"-ar"_s, u"44100"_s,
                              u"-b:a"_s, u"128k"_s, u"-f"_s, u"mp3"_s, native(kOwnSound)});
        pipelinetest::EpisodeRow own;
        own.id = u"ART00002"_s;
        own.order = u"00002"_s;
        own.title = u"Le marché du samedi"_s;
        own.mode = u"2"_s;
        own.localSound = kOwnSound;
        ASSERT_NO_FATAL_FAILURE(putEpisode(own));
        ASSERT_NO_FATAL_FAILURE(updateField(44, u"ART00002"_s, A::SonPublie, u"N"_s));
    }
    // Writes the request of the episode page's "Publier" into listener 0's label, as the button
    // does, and waits for its end.
    void pressPublish() {
        HiddenLabel* label = setup->LabelDataArrivalUDP[0];
        label->setCaption(QString());
        label->setCaption(u"<POD><EmissionId:POD00001><ArticleId:ART00002>"_s);
        ASSERT_TRUE(waitForRequests());
    }

    const QString kOwnSound = u"C:\\Sons\\Marche.mp3"_s;
};

TEST_F(PublishButtonRoad, PublierSendsTheEpisodesOwnSoundTheImageAndTheHtmlPage) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QByteArray otherBefore = image(44, kEpisode);

    ASSERT_NO_FATAL_FAILURE(pressPublish());

    const QStringList renamed = arrivals();
    ASSERT_EQ(renamed.size(), 3) << logTexts().join(u'\n').toStdString();
    const QString soundName = renamed[0].mid(kRemote.size());
    EXPECT_TRUE(soundName.startsWith(u"POD00001_ART00002_"_s)) << soundName.toStdString();
    EXPECT_EQ(renamed.mid(1), (QStringList{kRemote + kImageName, kRemote + u"POD00001.html"_s}));
    EXPECT_TRUE(onServer(renamed[0]) == site.readFile(kOwnSound));
    const QString parsed = testsupport::runTool(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import sys, html5lib\n"
         "doc = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)\n"
         "print(doc.find('body') is not None)\n"
         "print('Le marché du samedi' in ''.join(doc.find('body').itertext()))"_s,
         server->home() + kRemote + u"POD00001.html"_s});
    EXPECT_EQ(parsed.trimmed().split(u'\n'), (QStringList{u"True"_s, u"True"_s}));
    EXPECT_EQ(field(44, u"ART00002"_s, A::SonPublie), u"O"_s);
    EXPECT_TRUE(image(44, kEpisode) == otherBefore) << "another episode's record changed";
}

// The producer tries the publication page's "Connecter" on a server that never answers, and a
// publication comes meanwhile, from "Publier" or from the on-air system: the publication ends the
// page's attempt, connects to the show's server and sends its files; no incident blames a cause
// that is not the publication's own.
TEST_F(PublishButtonRoad, APublicationWhileThePagesConnecterWaitsEndsItAndPublishes) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    testsupport::SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    const struct {
        const char* name;
        std::function<void()> publish;
        // What must arrive among the three files, the feed written as a page (Publier dates its
        // sound's name).
        QStringList arrived;
    } kRoads[] = {
        {"Publier",
         [&] {
             HiddenLabel* label = setup->LabelDataArrivalUDP[0];
             label->setCaption(QString());
             label->setCaption(u"<POD><EmissionId:POD00001><ArticleId:ART00002>"_s);
         },
         {kRemote + kImageName, kRemote + u"POD00001.html"_s}},
        {"a datagram of the on-air system",
         [&] {
             testsupport::sendDatagrams({.port = port},
                                        {(u"<POD:"_s + kTrackIni + u">"_s).toLatin1()});
         },
         {kRemote + kSoundName, kRemote + kImageName, kRemote + u"POD00001.html"_s}},
    };
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.name);
        const qsizetype arrivedBefore = arrivals().size();
        const qsizetype incidentsBefore = common::logControls().ListeIncidents.lines().size();
        main->TxtServer->setText(u"127.0.0.1"_s);
        main->TextPort->setText(QString::number(silent.port()));
        main->TxtUser->setText(u"u"_s);
        main->TxtPassword->setText(u"p"_s);
        bool published = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The page's attempt waits: its buttons are off while no request runs.
            if (main->CommandPublication[0]->isEnabled() || publishing::requestRunning()) {
                return;
            }
            poll.stop();
            published = true;
            road.publish();
        });
        poll.start();
        main->CommandPublication[0]->click();
        ASSERT_TRUE(published) << "the page's attempt was seen waiting";
        // The page's press has returned, ended; the publication starts from the event loop, and
        // says meanwhile why it waits.
        EXPECT_TRUE(FrmMsg::isLoaded());
        if (FrmMsg::isLoaded()) {
            EXPECT_EQ(FrmMsg::instance()->LabelMsgInit->text(), publishing::kWaitWord);
        }
        ASSERT_TRUE(waitForRequests());
        const QStringList arrived = arrivals().mid(arrivedBefore);
        // The sound, the image and the feed or page.
        ASSERT_EQ(arrived.size(), 3) << logTexts().join(u'\n').toStdString();
        for (const QString& remote : road.arrived) {
            EXPECT_TRUE(arrived.contains(remote)) << remote.toStdString();
        }
        const QStringList texts = logTexts();
        EXPECT_TRUE(
            texts.contains(u"UL: FTP: A publication ends the publication page's own command"_s));
        EXPECT_TRUE(texts.contains(u"UL: FTP: Connect ended for a publication"_s));
        for (const QString& line :
             common::logControls().ListeIncidents.lines().mid(incidentsBefore)) {
            const QString text = testsupport::logText(line).trimmed();
            EXPECT_FALSE(text.contains(u"Connect error"_s)) << text.toStdString();
            EXPECT_FALSE(text.endsWith(u':')) << text.toStdString();
        }
        EXPECT_FALSE(main->PvBConnecteFTP);
        EXPECT_TRUE(main->CommandPublication[0]->isEnabled());
        clearLog();
    }
}

TEST_F(PublishButtonRoad, AReadOnlyUserLeavesTheEpisodeUnmarked) {
    FtpServerOptions readOnly;
    readOnly.readOnly = true;
    ASSERT_NO_FATAL_FAILURE(startServer(readOnly));

    ASSERT_NO_FATAL_FAILURE(pressPublish());

    EXPECT_TRUE(server->log().contains(u"-> 550 "_s)) << server->log().toStdString();
    EXPECT_TRUE(arrivals().isEmpty());
    EXPECT_EQ(field(44, u"ART00002"_s, A::SonPublie), u"N"_s);
    EXPECT_TRUE(logTexts().contains(kNoData));
}

} // namespace

} // namespace roadtest

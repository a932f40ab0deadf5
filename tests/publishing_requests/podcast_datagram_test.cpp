// The automatic podcast reached the way the on-air system reaches it: a datagram from another
// process names the per-track file, listener 0 accepts it, the request runner runs the podcast
// from the event loop, and the request's end steps write the run's lines to the day file.
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUdpSocket>
#include <algorithm>

#include "platform/win/folder_names.h"
#include "podcast_run.h"
#include "publishing/owed_deletions.h"
#include "publishing/request_runner.h"
#include "udp_sender.h"

using namespace podcasttest;

namespace {

class PodcastDatagram : public PodcastRun {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PodcastRun::SetUp());
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
        probe.close();
        FrmSetup* w = FrmSetup::instance();
        w->TexteUDPIPSource[0]->setText(u"127.0.0.1"_s);
        w->TexteUDPPortSource[0]->setText(QString::number(port));
        w->CheckUDPInActif[0]->setValue(1);
        QUdpSocket taken;
        ASSERT_FALSE(taken.bind(QHostAddress::LocalHost, port)) << "the listener holds its port";
    }

    // Sends the request naming the per-track file, and waits for the request's end.
    void sendRequest(const std::vector<IniSection>& sections) {
        site.writeFile(kIni, testsupport::iniBytes(sections));
        m_dayStart = dayTexts().size();
        m_logStart = logged().size();
        testsupport::sendDatagrams({.port = port}, {(u"<POD:"_s + kIni + u">"_s).toLatin1()});
        QElapsedTimer t;
        t.start();
        // The request has ended once its receipt is in the day file, the listener's label is
        // empty again and no request runs.
        const QString receipt = u"UDP: Receipt: <POD:"_s + kIni + u">"_s;
        while (t.elapsed() < 60000 &&
               (publishing::requestRunning() ||
                !FrmSetup::instance()->LabelDataArrivalUDP[0]->Caption().isEmpty() ||
                !dayTexts().mid(m_dayStart).contains(receipt))) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        ASSERT_TRUE(dayTexts().mid(m_dayStart).contains(receipt)) << "the request arrived";
    }

    // The day file's lines as "c1:c2:c3:text".
    QStringList dayLines() const {
        QStringList lines;
        for (const QString& line : dayFile().split(u"\r\n"_s, Qt::SkipEmptyParts)) {
            lines << testsupport::logColumnsAndText(line);
        }
        return lines;
    }
    QStringList dayTexts() const {
        QStringList texts;
        for (const QString& line : dayLines()) {
            texts << line.section(u':', 3);
        }
        return texts;
    }
    // The run's own lines as the day file holds them since the last request, in order.
    QStringList dayRunLines() const {
        static const QRegularExpression ours(
            uR"(^(UDP: Upload Auto|UDP: Err|Launch Convert|Err: UDP|PbBError|\+ \d |=+$))"_s);
        QStringList lines;
        const QStringList all = dayLines();
        for (qsizetype i = m_dayStart; i < all.size(); ++i) {
            if (ours.match(all[i].section(u':', 3)).hasMatch()) {
                lines << all[i];
            }
        }
        // The run starts with its framed start line; the receipt's frames come before.
        const qsizetype start =
            lines.indexOf(QRegularExpression(u"^.*:UDP: Upload Auto: Start$"_s));
        return start > 0 ? lines.mid(start - 1) : QStringList();
    }

    quint16 port = 0;
    qsizetype m_dayStart = 0;
};

TEST_F(PodcastDatagram, ARequestFromTheNetworkPublishesTheTrackAndItsLinesReachTheDayFile) {
    const QByteArray trackSound = site.readFile(kTrackSound);
    ASSERT_NO_FATAL_FAILURE(sendRequest(mainCase()));
    const QString target = sounds() + u"13122026_Jingle.mp3"_s;
    const QString feed = Lib_Public::PbSDossierLocal[0] + u"Podcast.xml"_s;
    ASSERT_FALSE(publishing::requestRunning());
    EXPECT_EQ(received(), (QStringList{u"/auto/13122026_Jingle.mp3"_s, u"/auto/00000001.jpg"_s,
                                       u"/auto/Podcast.xml"_s}))
        << server.log().toStdString();

    // The on-air system's files are only read.
    EXPECT_EQ(site.readFile(kIni), testsupport::iniBytes(mainCase()));
    EXPECT_EQ(site.readFile(kTrackSound), trackSound);

    // What the server has, read by outside tools.
    const QString sound = downloadTo(u"/auto/13122026_Jingle.mp3"_s, u"son.mp3"_s);
    EXPECT_EQ(python(uR"(
import sys
from mutagen.mp3 import MP3
f = MP3(sys.argv[1])
print(f.info.layer, f.info.sample_rate, f.tags["TIT2"].text[0], f.tags["TPE1"].text[0])
print(len(f.tags.getall("APIC")), f.tags.getall("APIC")[0].data == open(sys.argv[2], "rb").read())
)"_s,
                     {sound, native(kPicture)}),
              u"3 48000 La vie en rose ÉDITH PIAF\n1 True"_s);
    const QString sentFeed = downloadTo(u"/auto/Podcast.xml"_s, u"Podcast.xml"_s);
    EXPECT_EQ(bytesOf(sentFeed), site.readFile(feed));
    testsupport::runTool(u"xmllint"_s, {u"--noout"_s, sentFeed});
    EXPECT_EQ(python(uR"(
import sys, feedparser, podcastparser
d = feedparser.parse(open(sys.argv[1], "rb").read())
p = podcastparser.parse("file://" + sys.argv[1], open(sys.argv[1], "rb"))
print(d.bozo, d.feed.title, len(d.entries), p["title"], len(p["episodes"]))
)"_s,
                     {sentFeed}),
              u"False Émission du matin & co 1 Émission du matin & co 1"_s);

    // The day file, written by the request's end steps and not by the test: the receipt, then
    // every line of the run in order, each with base 0 in the first column.
    const QStringList texts = dayTexts().mid(m_dayStart);
    EXPECT_TRUE(texts.contains(u"UDP: Receipt: <POD:"_s + kIni + u">"_s))
        << texts.join(u'\n').toStdString();
    QStringList runLines = dayRunLines();
    QStringList runTextsInDay;
    for (const QString& line : runLines) {
        EXPECT_TRUE(line.startsWith(u"0: : :"_s)) << line.toStdString();
        runTextsInDay << line.section(u':', 3);
    }
    EXPECT_EQ(runTextsInDay, sendingLines(u"13122026_Jingle.mp3"_s, target, kPicture, feed));
    EXPECT_FALSE(dayFile().contains(FtpServer::password()));
    EXPECT_TRUE(common::logControls().ListeIncidents.lines().isEmpty())
        << common::logControls().ListeIncidents.lines().join(u'\n').toStdString();
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();

    // The converted copy goes at the first tick 300 s after the run, and only then.
    ASSERT_TRUE(main->TimerDelete->isActive());
    clock.set(QDate(2026, 12, 13), QTime(5, 56, 24).addSecs(299));
    page().TimerDelete_Timer();
    EXPECT_TRUE(exists(target));
    clock.set(QDate(2026, 12, 13), QTime(5, 56, 24).addSecs(310));
    testsupport::clearLog();
    page().TimerDelete_Timer();
    EXPECT_FALSE(exists(target));
    QStringList deletions;
    for (const QString& line : testsupport::logListLines()) {
        if (line.contains(u"Delete file"_s)) {
            deletions << testsupport::logColumnsAndText(line);
        }
    }
    EXPECT_EQ(deletions,
              QStringList{testsupport::logColumns(-1) + u"UDP: Delete file: "_s + target});
    EXPECT_FALSE(main->TimerDelete->isActive());
}

// A request whose sound cannot be made still ends as a request ends: its lines in the day file,
// the listener free for the next one, which publishes.
TEST_F(PodcastDatagram, ARunThatStopsEarlyStillReachesTheDayFileAndTheNextRequestRuns) {
    ASSERT_NO_FATAL_FAILURE(sendRequest(
        mainCase({{u"FichierSon"_s, u"Serveur"_s, u"C:\\TK_Sons\\Musique\\absent.s48"_s}})));
    const QStringList texts = dayTexts().mid(m_dayStart);
    EXPECT_TRUE(texts.contains(
        u"Err: UDP: Upload Auto: Unable to find: C:\\TK_Sons\\Musique\\absent.s48"_s))
        << texts.join(u'\n').toStdString();
    EXPECT_FALSE(texts.contains(u"Launch Convert: Frm_Main:GestionPodCastVantorel"_s));
    EXPECT_FALSE(stored());
    EXPECT_FALSE(main->TimerDelete->isActive()) << "nothing armed";

    ASSERT_NO_FATAL_FAILURE(sendRequest(mainCase()));
    EXPECT_EQ(received(), (QStringList{u"/auto/13122026_Jingle.mp3"_s, u"/auto/00000001.jpg"_s,
                                       u"/auto/Podcast.xml"_s}));
    EXPECT_TRUE(dayTexts().mid(m_dayStart).contains(u"UDP: Upload Auto: End"_s));
}

// A server that closes the control connection right after the sound's stored reply and then
// takes no new connection: the run's incident says so in words, never in a system's stale text.
TEST_F(PodcastDatagram, AControlConnectionClosedAfterTheSoundIsSaidInWords) {
    server.setFaults(
        {{u"close_control_after_store"_s, true}, {u"refuse_connections_after_close"_s, true}});
    ASSERT_NO_FATAL_FAILURE(sendRequest(mainCase()));
    ASSERT_TRUE(server.log().contains(u"takes no new connection"_s)) << server.log().toStdString();
    const QStringList texts = dayTexts().mid(m_dayStart);
    const QString refused =
        u"Err:  UL: FTP: UploadFile error: /auto/13122026_Jingle.mp3: The server closed the "
        u"connection"_s;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
        return text.startsWith(refused);
    })) << texts.join(u'\n').toStdString();
    // The files after it find no server: that is said as it is, and the folder is not said to be
    // one that cannot be checked.
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(u"errno"_s) || text.contains(u"response reading"_s) ||
                     text.contains(u"could not be checked"_s))
            << text.toStdString();
    }
    EXPECT_FALSE(QFile::exists(server.home() + u"/auto/13122026_Jingle.mp3"_s));
}

// The same close where the server takes new connections: the request goes on over a new one,
// publishes, and no line holds a system's stale text.
TEST_F(PodcastDatagram, AControlConnectionClosedAfterTheSoundGoesOnOverANewOne) {
    server.setFaults({{u"close_control_after_store"_s, true}});
    ASSERT_NO_FATAL_FAILURE(sendRequest(mainCase()));
    const QStringList texts = dayTexts().mid(m_dayStart);
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(u"errno"_s) || text.contains(u"response reading"_s) ||
                     text.contains(u"could not be checked"_s))
            << text.toStdString();
    }
    EXPECT_EQ(received(), (QStringList{u"/auto/13122026_Jingle.mp3"_s, u"/auto/00000001.jpg"_s,
                                       u"/auto/Podcast.xml"_s}))
        << server.log().toStdString() << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.contains(u"UDP: Upload Auto: End"_s)) << texts.join(u'\n').toStdString();
}

} // namespace

namespace {

// A track request with 50,000 other files in the sound folder and five lines left in the list of
// files owed a deletion, three of whose files are still there: the settling of the list, the
// case-blind look-ups, the whole-file writes' sweep, the conversion checks and the tag saves'
// clean-up of killed saves' temporaries and look for orphaned journals read the folder once
// between them.
TEST_F(PodcastDatagram, ARequestSharesOneReadingOfTheSoundFolderWhateverItHolds) {
    const QString folder = native(sounds());
    for (int i = 0; i < 50000; ++i) {
        QFile f(folder + u"/autre %1.mp3"_s.arg(i, 5, 10, QChar(u'0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList leftovers;
    for (int i = 0; i < 5; ++i) {
        const QString path = sounds() + u"reste%1.mp3"_s.arg(i);
        if (i < 3) {
            site.writeFile(path, "reste");
        }
        ASSERT_TRUE(publishing::oweDeletion(path));
        leftovers << path;
    }
    const QString listed = platform::win::toNativePath(sounds());
    const int readsBefore = platform::win::folderReads(listed);
    ASSERT_NO_FATAL_FAILURE(sendRequest(mainCase()));
    EXPECT_EQ(received(), (QStringList{u"/auto/13122026_Jingle.mp3"_s, u"/auto/00000001.jpg"_s,
                                       u"/auto/Podcast.xml"_s}))
        << server.log().toStdString();
    EXPECT_EQ(platform::win::folderReads(listed) - readsBefore, 1);
    for (const QString& path : leftovers) {
        EXPECT_FALSE(exists(path)) << path.toStdString();
        EXPECT_FALSE(publishing::owesDeletion(path)) << path.toStdString();
    }
}

} // namespace

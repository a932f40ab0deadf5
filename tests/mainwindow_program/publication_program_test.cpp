// The program itself as a process on a fresh demo site: a datagram from another process makes it
// publish an episode to the test FTP server; killed or ended during the sound's transfer, it
// leaves no trace of a sound sent, and a new start sends everything.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUdpSocket>
#include <csignal>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "outside_tool.h"
#include "publication_site.h"

using namespace Qt::StringLiterals;
using publicationtest::kEpisode;
using publicationtest::kRemote;
using publicationtest::kSuiteSound;
using publicationtest::kTrackIni;
using publicationtest::kUpload;
using publicationtest::SiteRecords;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;
namespace db = Lib_Data_BTRieve;
using A = db::TBtrBuf044;

namespace {

const QString kShowImage = u"C:\\Tarvik\\Local\\Images\\POD00001.jpg"_s;
const QString kHistoryName = u"TK7_PodCast_Sons_Uploades.ini"_s;

class PublicationProgram : public publicationtest::PublicationSite {
protected:
    // The site as the shared fixture prepares it, with the episode's publication date and sound
    // mark as they were before the program ran.
    void prepareSite(const FtpServerOptions& options = {}) {
        ASSERT_NO_FATAL_FAILURE(PublicationSite::prepareSite(options));
        SiteRecords records;
        stampBefore = records.read(44, kEpisode).text(A::DateAPublier);
        markBefore = records.read(44, kEpisode).text(A::SonPublie);
    }

    QString soundName() const {
        return u"POD00001_ART00001_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".mp3"_s;
    }
    QStringList threeRemotes() const {
        return {kRemote + soundName(),
                kRemote + u"POD00001_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".jpg"_s,
                kRemote + u"POD00001.xml"_s};
    }
    // The server logs a rename before it makes it: the feed has arrived once it is there too.
    bool feedArrived() const {
        return testsupport::FtpServer::commandArguments(server->log(), u"RNTO"_s)
                   .contains(kRemote + u"POD00001.xml"_s) &&
               QFileInfo::exists(server->home() + kRemote + u"POD00001.xml"_s);
    }
    QString soundPart() const { return server->home() + kRemote + soundName() + u".part"_s; }
    // The history file wherever the site keeps it; empty when there is none.
    QByteArray history() const {
        QFile f(siteFileNamed(kHistoryName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool historyHoldsTheSong() const {
        return testsupport::iniValue(history(), u"00000001"_s, u"DateModification"_s).has_value();
    }
    // The three files arrived whole, each through a temporary name, the last three in order.
    void expectThreeArrived() const {
        const QStringList renamed =
            testsupport::FtpServer::commandArguments(server->log(), u"RNTO"_s);
        EXPECT_EQ(renamed.mid(renamed.size() - 3), threeRemotes()) << server->log().toStdString();
        for (const QString& remote : threeRemotes()) {
            QFile onServer(server->home() + remote);
            ASSERT_TRUE(onServer.open(QIODevice::ReadOnly)) << remote.toStdString();
            const QString name = remote.mid(kRemote.size());
            EXPECT_TRUE(onServer.readAll() == site.readFile(kUpload + name)) << name.toStdString();
        }
    }

    QString stampBefore;
    QString markBefore;
};

TEST_F(PublicationProgram, ADatagramPublishesTheEpisodeAndTheEndKeepsItsRecord) {
    ASSERT_NO_FATAL_FAILURE(prepareSite());
    ASSERT_NO_FATAL_FAILURE(start());

    sendRequest();
    ASSERT_TRUE(testsupport::waitFor([&] { return feedArrived(); }, 90000))
        << server->log().toStdString();

    expectThreeArrived();
    const QString sound = server->home() + kRemote + soundName();
    const QString info = testsupport::runTool(
        u"/usr/bin/python3"_s, {u"-c"_s,
                                u"import sys, mutagen.mp3\ni = mutagen.mp3.MP3(sys.argv[1]).info\n"
                                "s = mutagen.mp3.MP3(sys.argv[2]).info\n"
                                "print(i.version, i.layer, i.sample_rate, round(i.bitrate / 1000), "
                                "abs(i.length - s.length) < 0.1)"_s,
                                sound, site.native(kSuiteSound)});
    EXPECT_EQ(info.trimmed(), u"1 3 44100 128 True"_s);
    const QString feed = testsupport::runTool(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import sys, feedparser\nd = feedparser.parse(sys.argv[1])\n"
         "print(d.bozo)\nprint(d.feed.title)\nprint('|'.join(e.title for e in d.entries))"_s,
         server->home() + kRemote + u"POD00001.xml"_s});
    // The feed writes a straight apostrophe as "´".
    EXPECT_EQ(feed.trimmed().split(u'\n'),
              (QStringList{u"False"_s, u"Le Journal de l´Été"_s, u"Les vacances à la mer"_s}));
    QFile image(server->home() + threeRemotes()[1]);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_TRUE(image.readAll() == site.readFile(kShowImage));
    EXPECT_TRUE(historyHoldsTheSong()) << history().toStdString();

    const End end = endWith(SIGTERM);
    EXPECT_TRUE(end.normal);
    EXPECT_EQ(end.code, 0);
    SiteRecords records;
    const db::RecordBuffer& episode = records.read(44, kEpisode);
    EXPECT_EQ(episode.text(A::FichierLocal).trimmed(), kUpload + soundName());
    EXPECT_EQ(episode.integer(A::IdxType), 2);
    EXPECT_EQ(episode.longValue(A::TailleFichierSon), QFileInfo(sound).size());
    EXPECT_EQ(episode.text(A::SonPublie), u"O"_s);
}

TEST_F(PublicationProgram, KilledDuringTheSoundItLeavesNoHistoryAndANewStartSendsAll) {
    FtpServerOptions slow;
    slow.uploadBytesPerSecond = 16 * 1024;
    ASSERT_NO_FATAL_FAILURE(prepareSite(slow));
    ASSERT_NO_FATAL_FAILURE(start());
    sendRequest();
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo(soundPart()).size() > 0; }, 90000))
        << server->log().toStdString();

    const End end = endWith(SIGKILL);
    EXPECT_FALSE(end.normal);
    EXPECT_FALSE(historyHoldsTheSong());
    EXPECT_FALSE(QFile::exists(server->home() + kRemote + soundName()));
    {
        SiteRecords records;
        EXPECT_EQ(records.read(44, kEpisode).text(A::SonPublie), markBefore);
    }

    ASSERT_NO_FATAL_FAILURE(start());
    sendRequest();
    ASSERT_TRUE(testsupport::waitFor([&] { return feedArrived(); }, 90000))
        << server->log().toStdString();
    expectThreeArrived();
    EXPECT_TRUE(historyHoldsTheSong());
    const End second = endWith(SIGTERM);
    EXPECT_EQ(second.code, 0);
}

TEST_F(PublicationProgram, ASessionEndDuringTheSoundEndsTheProgramInOrderWithinSeconds) {
    FtpServerOptions slow;
    slow.uploadBytesPerSecond = 16 * 1024;
    ASSERT_NO_FATAL_FAILURE(prepareSite(slow));
    ASSERT_NO_FATAL_FAILURE(measurePlainEnd());
    ASSERT_NO_FATAL_FAILURE(start());
    sendRequest();
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo(soundPart()).size() > 0; }, 90000))
        << server->log().toStdString();

    const End end = endWith(SIGTERM);
    EXPECT_TRUE(end.normal);
    EXPECT_EQ(end.code, 0) << program->readAll().toStdString();
    EXPECT_LT(end.ms, plainEnd + testsupport::kSessionEndExtraMs) << "a plain end: " << plainEnd;
    EXPECT_FALSE(QFile::exists(server->home() + kRemote + soundName()))
        << end.ms << "\n"
        << server->log().toStdString() << dayFiles().toStdString();
    EXPECT_FALSE(historyHoldsTheSong());
    SiteRecords records;
    EXPECT_EQ(records.read(44, kEpisode).text(A::DateAPublier), stampBefore);
    EXPECT_EQ(records.read(44, kEpisode).text(A::SonPublie), markBefore);
}

// A server that misbehaves request after request, then is made good: the published feed is never
// lost nor cut, nothing short is counted as sent, a feed that failed goes at the next request
// with its sound unchanged, and the server's hostile texts reach the day file written visibly.
TEST_F(PublicationProgram, AFaultyServerNeverCostsThePublishedFeed) {
    ASSERT_NO_FATAL_FAILURE(prepareSite());
    const QByteArray olderFeed = "<rss version=\"2.0\"><channel><title>old</title></channel></rss>";
    const QString feed = server->home() + kRemote + u"POD00001.xml"_s;
    {
        QFile older(feed);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        ASSERT_EQ(older.write(olderFeed), olderFeed.size());
        // A name of the walked folder that would drive a terminal.
        QFile hostile(server->home() + u"/podcast/bad\u0007\u001b[2Jname"_s);
        ASSERT_TRUE(hostile.open(QIODevice::WriteOnly));
    }
    const auto feedOnServer = [&] {
        QFile f(feed);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ASSERT_NO_FATAL_FAILURE(start());
    // The requests that ended, in the day file: a session that the server or libcurl left
    // ends without a goodbye, so the server's QUITs do not count them.
    const auto requestsEnded = [&] { return dayFiles().count(u"UDP: Upload Auto: End"_s); };
    const auto request = [&](const QJsonObject& faults) {
        server->setFaults(faults);
        const qsizetype before = requestsEnded();
        sendRequest();
        return testsupport::waitFor([&] { return requestsEnded() > before; }, 90000);
    };

    // The sound kept short, then its rename refused: nothing is published, the feed stays.
    ASSERT_TRUE(request({{u"keep_bytes"_s, 1000}})) << server->log().toStdString();
    ASSERT_TRUE(request({{u"rename_part_code"_s, 553}})) << server->log().toStdString();
    EXPECT_FALSE(QFile::exists(server->home() + kRemote + soundName()));
    EXPECT_FALSE(historyHoldsTheSong());
    EXPECT_TRUE(feedOnServer() == olderFeed);
    // The feed refused with a hostile reply: sound and image go, the feed stays as it was.
    ASSERT_TRUE(request({{u"refuse_store_suffix"_s, u".xml.part"_s},
                         {u"refuse_store_reply"_s, u"452 No room\u0007\u001b[31m left"_s}}))
        << server->log().toStdString();
    EXPECT_TRUE(QFile::exists(server->home() + kRemote + soundName()));
    EXPECT_TRUE(historyHoldsTheSong());
    EXPECT_TRUE(feedOnServer() == olderFeed);
    // The server made good: the same request sends the feed, and the sound no more.
    const qsizetype soundStores =
        FtpServer::commandArguments(server->log(), u"STOR"_s).filter(soundName()).size();
    ASSERT_TRUE(request({})) << server->log().toStdString();
    EXPECT_TRUE(feedOnServer() == site.readFile(kUpload + u"POD00001.xml"_s));
    EXPECT_EQ(FtpServer::commandArguments(server->log(), u"STOR"_s).filter(soundName()).size(),
              soundStores);
    // Nothing temporary is left beside the three files.
    QStringList expected = threeRemotes().replaceInStrings(kRemote, QString());
    expected.sort();
    EXPECT_EQ(QDir(server->home() + kRemote).entryList(QDir::Files, QDir::Name), expected);

    const End end = endWith(SIGTERM);
    EXPECT_EQ(end.code, 0);
    const QString days = dayFiles();
    EXPECT_TRUE(days.contains(u"452 No room\\x07\\x1B[31m left"_s)) << days.toStdString();
    EXPECT_TRUE(days.contains(u"bad\\x07\\x1B[2Jname"_s));
    for (const QChar c : days) {
        ASSERT_TRUE(c.unicode() >= 32 || c == u'\t' || c == u'\r' || c == u'\n')
            << "byte " << static_cast<int>(c.unicode()) << " in the day file";
    }
}

// A server silent at the end of a file, on the rename or on the goodbye: a session end during
// that silence ends the program in order within 5 s of a plain end, not at the time-out.
TEST_F(PublicationProgram, ASessionEndDuringAServersSilenceEndsTheProgramWithinSeconds) {
    struct Case {
        const char* name;
        QJsonObject faults;
        // What the server's log shows once the silence has begun.
        QString silenceBegun;
    };
    const Case cases[] = {
        {"after the data", {{u"silent_after_data"_s, true}}, u"completed=1"_s},
        {"RNFR", {{u"silent_on"_s, QJsonArray{u"RNFR"_s}}}, u"silent to RNFR"_s},
        {"RNTO", {{u"silent_on"_s, QJsonArray{u"RNTO"_s}}}, u"silent to RNTO"_s},
        {"QUIT", {{u"silent_on"_s, QJsonArray{u"QUIT"_s}}}, u"silent to QUIT"_s},
    };
    ASSERT_NO_FATAL_FAILURE(prepareSite());
    ASSERT_NO_FATAL_FAILURE(measurePlainEnd());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(prepareSite());
        server->setFaults(c.faults);
        ASSERT_NO_FATAL_FAILURE(start());
        sendRequest();
        ASSERT_TRUE(
            testsupport::waitFor([&] { return server->log().contains(c.silenceBegun); }, 90000))
            << server->log().toStdString();
        const End end = endWith(SIGTERM);
        EXPECT_TRUE(end.normal);
        EXPECT_EQ(end.code, 0) << program->readAll().toStdString();
        EXPECT_LT(end.ms, plainEnd + testsupport::kSessionEndExtraMs)
            << "a plain end: " << plainEnd;
    }
}

} // namespace

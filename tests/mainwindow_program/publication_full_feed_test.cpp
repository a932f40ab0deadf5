// The program itself on the demo site, publishing a show of three episodes in the full feed (the
// feed names every dated episode and the queue holds each one's sound) to a server that fails a
// sound: the live feed goes without that episode and never names a sound the server lacks, the
// failed episode keeps no stamp of the publication, and the same datagram once the server is good
// sends what failed and a feed naming it, whatever the episode's mode.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <csignal>
#include <map>

#include <gtest/gtest.h>

#include "outside_tool.h"
#include "publication_site.h"

using namespace Qt::StringLiterals;
using publicationtest::kEpisode;
using publicationtest::kRemote;
using publicationtest::kShow;
using publicationtest::kUpload;
using publicationtest::SiteRecords;
namespace db = Lib_Data_BTRieve;

namespace {

const QString kFullFeedName = u"POD00001.xml"_s;
const QStringList kShowEpisodes{u"ART00001"_s, u"ART00002"_s, u"ART00003"_s};

QString publicationDay() {
    return QDate::currentDate().toString(u"yyyyMMdd"_s);
}

// An episode's sound as the full feed names it on the day of the request.
QString fullFeedSound(const QString& episode) {
    return kShow + u'_' + episode + u'_' + publicationDay() + u".mp3"_s;
}

// The publication stamps of one record: date and time.
using StampPair = std::pair<QString, QString>;

class PublicationFullFeed : public publicationtest::PublicationSite {
protected:
    // The stamps of the show and of its three episodes, by code.
    static std::map<QString, StampPair> stamps() {
        using A = db::TBtrBuf044;
        using S = db::TBtrBuf043;
        SiteRecords records;
        std::map<QString, StampPair> read;
        for (const QString& code : kShowEpisodes) {
            const db::RecordBuffer& e = records.read(44, code);
            read[code] = {e.text(A::DateAPublier), e.text(A::HeureAPublier)};
        }
        const db::RecordBuffer& show = records.read(43, kShow);
        read[kShow] = {show.text(S::DateAPublier), show.text(S::HeureAPublier)};
        return read;
    }

    QString onServerPath(const QString& name) const { return server->home() + kRemote + name; }
    QByteArray onServer(const QString& name) const {
        QFile f(onServerPath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The copy of a file the request left in the upload folder.
    QByteArray uploaded(const QString& name) const { return site.readFile(kUpload + name); }

    // Sends the datagram to a started program and waits for the request's end in the day file;
    // the program is ended by a session end afterwards (the request's last steps, the stamps
    // put back among them, run before the program reads the end).
    void publishOnce() {
        const QString ended = u"UDP: Upload Auto: End"_s;
        ASSERT_NO_FATAL_FAILURE(start());
        const qsizetype before = dayFiles().count(ended);
        sendRequest();
        ASSERT_TRUE(testsupport::waitFor([&] { return dayFiles().count(ended) > before; }, 90000))
            << server->log().toStdString() << dayFiles().toStdString();
        const End end = endWith(SIGTERM);
        EXPECT_EQ(end.code, 0);
    }

    // The live feed passes xmllint and feedparser, and every sound it names (each item's sound
    // file, the name the server has it under) is on the server whole; gives the names of those
    // sounds.
    QStringList expectLiveFeedWhole() const {
        const QString feed = onServerPath(kFullFeedName);
        const testsupport::ToolRun lint =
            testsupport::runToolApart(u"xmllint"_s, {u"--noout"_s, feed});
        EXPECT_EQ(lint.code, 0) << lint.err.toStdString();
        const QString read = testsupport::runTool(
            u"/usr/bin/python3"_s, {u"-c"_s,
                                    u"import sys, feedparser\n"
                                    "d = feedparser.parse(sys.argv[1])\nprint(d.bozo)\n"
                                    "for e in d.entries:\n"
                                    "    print(e.get('soundfile', ''))\n"_s,
                                    feed});
        QStringList lines = read.trimmed().split(u'\n');
        EXPECT_EQ(lines.value(0), u"False"_s) << read.toStdString();
        const QStringList sounds = lines.mid(1);
        for (const QString& sound : sounds) {
            EXPECT_TRUE(onServer(sound) == uploaded(sound)) << sound.toStdString();
        }
        return sounds;
    }
};

// Each row: the faults of the first request, the sounds they fail, and the published episode's
// mode ("1": at its first broadcast, published only while it has no stamp; "2": at each one).
// The first request publishes the rest of the show: the image and a feed naming only the sounds
// that went, each whole on the server; a failed episode keeps its stamps and an incident names
// it, the published episode is stamped when its own sound went. The same datagram on the server
// made good sends the failed sounds and a feed naming every sound, and stamps the episode.
TEST_F(PublicationFullFeed, ASoundThatFailsIsLeftOutAndTheNextRequestSendsIt) {
    const QJsonObject closed{
        {u"close_control_after"_s, 20000},
        {u"close_control_suffix"_s, fullFeedSound(u"ART00001"_s) + u".part"_s}};
    const QJsonObject diskFull{{u"fail_store_after"_s, 20000},
                               {u"fail_store_reply"_s, u"552 Disk full"_s},
                               {u"fail_store_suffix"_s, fullFeedSound(u"ART00002"_s) + u".part"_s}};
    QJsonObject both = closed;
    for (auto it = diskFull.begin(); it != diskFull.end(); ++it) {
        both.insert(it.key(), it.value());
    }
    const struct {
        const char* name;
        QJsonObject faults;
        QStringList failed;
        QString mode;
    } cases[] = {
        {"connection closed during the episode's own sound", closed, {u"ART00001"_s}, u"2"_s},
        {"connection closed during the episode's own sound, first broadcast",
         closed,
         {u"ART00001"_s},
         u"1"_s},
        {"552 during another episode's sound", diskFull, {u"ART00002"_s}, u"2"_s},
        {"552 during another episode's sound, first broadcast", diskFull, {u"ART00002"_s}, u"1"_s},
        {"both, first broadcast", both, {u"ART00001"_s, u"ART00002"_s}, u"1"_s},
    };
    uploadOnlyEpisode = u"0"_s;
    const QByteArray olderFeed = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel>"
                                 "<title>Avant</title><link>https://radio.example/</link>"
                                 "<description>older</description></channel></rss>\n";
    // The day files hold every row's lines.
    qsizetype ownSoundFailures = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(prepareSite());
        // No sound sent before: the history of an earlier row would pass the track's over.
        const QString history = siteFileNamed(u"TK7_PodCast_Sons_Uploades.ini"_s);
        ASSERT_TRUE(history.isEmpty() || QFile::remove(history));
        {
            SiteRecords records;
            ASSERT_NO_FATAL_FAILURE(records.write(44, kEpisode, [&](db::RecordBuffer& b) {
                b.setText(db::TBtrBuf044::Publication, c.mode);
                if (c.mode == u"1"_s) {
                    b.setText(db::TBtrBuf044::DateAPublier, QString());
                    b.setText(db::TBtrBuf044::HeureAPublier, QString());
                }
            }));
        }
        {
            SiteRecords records;
            for (const QString& episode : kShowEpisodes) {
                const QString local =
                    records.read(44, episode).text(db::TBtrBuf044::FichierLocal).trimmed();
                ASSERT_GT(QFileInfo(site.native(local)).size(), 30000)
                    << "the faults cut a sound after 20,000 bytes: " << local.toStdString();
            }
        }
        {
            QFile older(onServerPath(kFullFeedName));
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            ASSERT_EQ(older.write(olderFeed), olderFeed.size());
        }
        const std::map<QString, StampPair> before = stamps();

        server->setFaults(c.faults);
        ASSERT_NO_FATAL_FAILURE(publishOnce());
        EXPECT_TRUE(onServer(kFullFeedName) == uploaded(kFullFeedName))
            << server->log().toStdString();
        QStringList went;
        for (const QString& episode : kShowEpisodes) {
            const QString sound = fullFeedSound(episode);
            if (c.failed.contains(episode)) {
                EXPECT_FALSE(QFile::exists(onServerPath(sound))) << sound.toStdString();
            } else {
                EXPECT_TRUE(onServer(sound) == uploaded(sound)) << sound.toStdString();
                went << sound;
            }
        }
        QStringList namedFirst = expectLiveFeedWhole();
        namedFirst.sort();
        EXPECT_EQ(namedFirst, went);
        EXPECT_TRUE(onServer(kShow + u'_' + publicationDay() + u".jpg"_s) ==
                    uploaded(kShow + u'_' + publicationDay() + u".jpg"_s));
        const std::map<QString, StampPair> after = stamps();
        for (const QString& episode : kShowEpisodes) {
            SCOPED_TRACE(episode.toStdString());
            if (episode == kEpisode && !c.failed.contains(episode)) {
                EXPECT_EQ(after.at(episode).first, publicationDay());
            } else {
                EXPECT_EQ(after.at(episode), before.at(episode));
            }
        }
        EXPECT_EQ(after.at(kShow).first, publicationDay());
        EXPECT_EQ(QDir(server->home() + kRemote).entryList({u"*.part"_s}, QDir::Files),
                  QStringList());
        const QString days = dayFiles();
        for (const QString& episode : c.failed) {
            EXPECT_TRUE(days.contains(u"Episode left out of the feed: "_s + episode + u": "_s))
                << episode.toStdString();
        }
        ownSoundFailures += c.failed.contains(kEpisode) ? 1 : 0;
        EXPECT_EQ(days.count(u"UDP: Sound not published: stamp put back: "_s + kEpisode),
                  ownSoundFailures);
        EXPECT_FALSE(days.contains(u"UDP: Not published: stamp put back: "_s + kEpisode));

        server->setFaults({});
        // An episode at its first broadcast that went is published: the next request of the
        // show is another broadcast's.
        if (c.mode == u"1"_s && !c.failed.contains(kEpisode)) {
            SiteRecords records;
            ASSERT_NO_FATAL_FAILURE(records.write(44, kEpisode, [](db::RecordBuffer& b) {
                b.setText(db::TBtrBuf044::Publication, u"2"_s);
            }));
        }
        ASSERT_NO_FATAL_FAILURE(publishOnce());
        EXPECT_TRUE(onServer(kFullFeedName) == uploaded(kFullFeedName))
            << server->log().toStdString();
        QStringList named = expectLiveFeedWhole();
        named.sort();
        QStringList all;
        for (const QString& episode : kShowEpisodes) {
            all << fullFeedSound(episode);
        }
        EXPECT_EQ(named, all);
        EXPECT_TRUE(onServer(kShow + u'_' + publicationDay() + u".jpg"_s) ==
                    uploaded(kShow + u'_' + publicationDay() + u".jpg"_s));
        EXPECT_EQ(stamps().at(kEpisode).first, publicationDay());
    }
}

} // namespace

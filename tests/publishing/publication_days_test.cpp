// A show of several episodes published in the full feed by datagrams over more than one day, to
// the test FTP server: the live feed names, for each episode, the sound the server holds in that
// folder, byte for byte the one that went, whatever today's name pattern says; a sound that fails
// or is missing leaves its episode out (or keeps its earlier sound), with an incident, while the
// rest of the show publishes.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>

#include <gtest/gtest.h>

#include "database/lib_data_btrieve_buffers.h"
#include "error_entries.h"
#include "ini_file.h"
#include "outside_tool.h"
#include "publication_road_fixture.h"
#include "recorder_rows.h"

using namespace Qt::StringLiterals;
namespace roadtest {

using A = Lib_Data_BTRieve::TBtrBuf044;
using S = Lib_Data_BTRieve::TBtrBuf043;

namespace {

class PublicationDays : public PublicationRoadTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PublicationRoadTest::SetUp());
        // The full feed: every episode of the show, each with its own sound.
        setOption(1, false);
        ASSERT_NO_FATAL_FAILURE(startServer());
    }

    static QString trackIni(const QString& song) {
        return u"C:\\Sta\\"_s + song + u"_PodCast.ini"_s;
    }
    static QString suiteSound(const QString& song) { return u"D:\\Sons\\"_s + song + u".s48"_s; }

    // An episode of the show on a track of its own (or on `song`, already made; none when
    // empty), published at each broadcast.
    void addEpisode(const QString& id, const QString& song, const QString& order,
                    const QString& localSound = {}) {
        if (!song.isEmpty() && !QFile::exists(native(suiteSound(song)))) {
            ASSERT_NO_FATAL_FAILURE(testsupport::putRecorderRow(song, u"1"_s));
            ASSERT_NO_FATAL_FAILURE(makeSuiteSound(suiteSound(song), 3));
            site.writeFile(
                trackIni(song),
                testsupport::iniBytes({{u"CodeMorceau"_s, {{u"Id"_s, song}}},
                                       {u"FichierSon"_s, {{u"Serveur"_s, suiteSound(song)}}}}));
        }
        pipelinetest::EpisodeRow row;
        row.id = id;
        row.song = song;
        row.order = order;
        row.title = u"Épisode "_s + id;
        row.mode = u"2"_s;
        row.localSound = localSound;
        ASSERT_NO_FATAL_FAILURE(putEpisode(row));
    }
    void request(const QString& song) {
        sendAndWait((u"<POD:"_s + trackIni(song) + u">"_s).toLatin1());
    }
    void day(int n) { clock.set(QDate(2026, 12, 13).addDays(n - 1), QTime(5, 56, 24)); }
    static QString named(const QString& episode, int dayNumber) {
        return kShow + u'_' + episode + u'_' +
               QDate(2026, 12, 13).addDays(dayNumber - 1).toString(u"yyyyMMdd"_s) + u".mp3"_s;
    }

    // The sounds the live feed names, its items' sound files; each is on the server in the
    // show's folder byte for byte as it went (the copy the upload folder keeps), and each item's
    // link names the same file.
    QStringList liveSounds() const {
        const QString feed = QString::fromUtf8(onServer(kRemote + kFeedName));
        EXPECT_FALSE(feed.isEmpty()) << "no live feed";
        QStringList sounds;
        static const QRegularExpression item(u"<item>(.*?)</item>"_s,
                                             QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression sound(u"<soundfile>([^<]*)</soundfile>"_s);
        static const QRegularExpression link(u"<link>([^<]*)</link>"_s);
        for (auto it = item.globalMatch(feed); it.hasNext();) {
            const QString body = it.next().captured(1);
            const QString name = sound.match(body).captured(1);
            sounds << name;
            EXPECT_EQ(link.match(body).captured(1), name);
            const QByteArray there = onServer(kRemote + name);
            EXPECT_FALSE(there.isEmpty())
                << "the live feed names a sound the server lacks: " << name.toStdString();
            EXPECT_TRUE(there == site.readFile(pipelinetest::kUpload + name)) << name.toStdString();
        }
        return sounds;
    }
    qsizetype storesOf(const QString& name) const {
        return stores().filter(name + u".part"_s).size();
    }
    QString stamp(const QString& episode) { return field(44, episode, A::DateAPublier); }
    // The incidents that say the episode was left out of the feed.
    static QStringList incidentsOf(const QString& episode) {
        return testsupport::errorEntries().filter(u"Episode left out of the feed: "_s + episode +
                                                  u": "_s);
    }
};

// Day 1 publishes two episodes, each on its track; day 2 adds a third and asks for its track,
// and the other two keep the names that went on day 1. The same track replayed on day 3 with its
// sound changed sends that sound alone, under day 3's name.
TEST_F(PublicationDays, TheNextDaysFeedNamesTheSoundsThatWentOnTheDayBefore) {
    ASSERT_NO_FATAL_FAILURE(addEpisode(u"ART00002"_s, u"00002222"_s, u"00002"_s));
    day(1);
    ASSERT_NO_FATAL_FAILURE(request(kSong));
    EXPECT_EQ(liveSounds(), (QStringList{named(kEpisode, 1), named(u"ART00002"_s, 1)}));

    day(2);
    ASSERT_NO_FATAL_FAILURE(addEpisode(u"ART00003"_s, u"00003333"_s, u"00003"_s));
    ASSERT_NO_FATAL_FAILURE(request(u"00003333"_s));
    EXPECT_EQ(liveSounds(),
              (QStringList{named(kEpisode, 1), named(u"ART00002"_s, 1), named(u"ART00003"_s, 2)}));
    EXPECT_EQ(storesOf(named(kEpisode, 2)) + storesOf(named(u"ART00002"_s, 2)), 0)
        << "an unchanged sound went again";
    EXPECT_EQ(stamp(u"ART00003"_s), u"20261214"_s);

    // Day 3: the first track again, nothing changed: nothing goes and the live feed stays whole.
    day(3);
    const QByteArray dayTwoFeed = onServer(kRemote + kFeedName);
    ASSERT_NO_FATAL_FAILURE(request(kSong));
    EXPECT_TRUE(onServer(kRemote + kFeedName) == dayTwoFeed);
    EXPECT_EQ(storesOf(named(kEpisode, 3)), 0);
    // Its suite sound made again: that sound goes under day 3's name, the others stay.
    testsupport::runTool(u"/usr/bin/touch"_s,
                         {u"-d"_s, u"2026-12-15 05:00:00"_s, native(kSuiteSound)});
    ASSERT_NO_FATAL_FAILURE(request(kSong));
    EXPECT_EQ(liveSounds(),
              (QStringList{named(kEpisode, 3), named(u"ART00002"_s, 1), named(u"ART00003"_s, 2)}));
    EXPECT_EQ(storesOf(named(kEpisode, 3)), 1);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}

// Without any change of day, or on the next day: each case ends with a live feed naming only
// sounds on the server in the folder it went to.
TEST_F(PublicationDays, EverySoundTheFeedNamesIsInTheFolderItPublishesTo) {
    const struct {
        const char* name;
        QJsonObject dayOneFaults;
        std::function<void()> between;
        int day;
    } cases[] = {
        {"two episodes on one track",
         {},
         [this] { ASSERT_NO_FATAL_FAILURE(addEpisode(u"ART00002"_s, kSong, u"00002"_s)); },
         1},
        {"the show's folder changed",
         {},
         [this] {
             ASSERT_TRUE(QDir(server->home()).mkpath(u"feeds/evening"_s));
             ASSERT_NO_FATAL_FAILURE(updateField(43, kShow, S::FTPDossier, u"/feeds/evening/"_s));
         },
         1},
        {"the feed refused on day 1 goes alone on day 2",
         {{u"refuse_store_suffix"_s, kFeedName + u".part"_s}},
         [] {},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startServer());
        QFile::remove(native(historyPath()));
        ASSERT_NO_FATAL_FAILURE(updateField(43, kShow, S::FTPDossier, kRemote));
        day(1);
        server->setFaults(c.dayOneFaults);
        ASSERT_NO_FATAL_FAILURE(request(kSong));
        server->setFaults({});
        ASSERT_NO_FATAL_FAILURE(c.between());
        day(c.day);
        ASSERT_NO_FATAL_FAILURE(request(kSong));
        const QString folder = field(43, kShow, S::FTPDossier).trimmed();
        const QString feed = QString::fromUtf8(onServer(folder + kFeedName));
        ASSERT_FALSE(feed.isEmpty()) << server->log().toStdString();
        static const QRegularExpression sound(u"<soundfile>([^<]*)</soundfile>"_s);
        qsizetype items = 0;
        for (auto it = sound.globalMatch(feed); it.hasNext(); ++items) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(onServer(folder + name) == site.readFile(pipelinetest::kUpload + name))
                << name.toStdString();
        }
        EXPECT_GE(items, 1);
        EXPECT_EQ(items, feed.count(u"<item>"_s));
    }
}

// The episode of the request, at its first broadcast, fails on day 1 (the server refuses its
// sound): the feed goes without it, its stamp goes back and an incident names it. Day 2 sends it
// under day 2's name, the feed names it, and it is stamped.
TEST_F(PublicationDays, AFirstBroadcastThatFailedIsHealedTheNextDay) {
    ASSERT_NO_FATAL_FAILURE(addEpisode(u"ART00002"_s, u"00002222"_s, u"00002"_s));
    ASSERT_NO_FATAL_FAILURE(updateField(44, kEpisode, A::Publication, u"1"_s));
    ASSERT_NO_FATAL_FAILURE(updateField(44, kEpisode, A::DateAPublier, QString()));
    day(1);
    server->setFaults({{u"refuse_store_suffix"_s, named(kEpisode, 1) + u".part"_s},
                       {u"refuse_store_reply"_s, u"552 Exceeded storage allocation"_s}});
    ASSERT_NO_FATAL_FAILURE(request(kSong));
    EXPECT_EQ(liveSounds(), QStringList{named(u"ART00002"_s, 1)});
    EXPECT_EQ(stamp(kEpisode).trimmed(), QString());
    EXPECT_EQ(incidentsOf(kEpisode).size(), 1)
        << testsupport::errorEntries().join(u'\n').toStdString();

    server->setFaults({});
    day(2);
    ASSERT_NO_FATAL_FAILURE(request(kSong));
    EXPECT_EQ(liveSounds(), (QStringList{named(kEpisode, 2), named(u"ART00002"_s, 1)}));
    EXPECT_EQ(stamp(kEpisode), u"20261214"_s);
}

// One sound the server refuses every time (a host's storage limit) over three requests for its
// track: each time the live feed goes without it and names only sounds on the server, another
// episode's new sound reaches it, the failing episode keeps no stamp and an incident names it.
TEST_F(PublicationDays, ASoundRefusedEveryTimeNoLongerHoldsTheShowBack) {
    ASSERT_NO_FATAL_FAILURE(addEpisode(u"ART00002"_s, u"00002222"_s, u"00002"_s));
    ASSERT_NO_FATAL_FAILURE(addEpisode(u"ART00003"_s, u"00003333"_s, u"00003"_s));
    const QString before = stamp(u"ART00002"_s);
    server->setFaults({{u"refuse_store_suffix"_s, named(u"ART00002"_s, 1) + u".part"_s},
                       {u"refuse_store_reply"_s, u"552 Exceeded storage allocation"_s}});
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        testsupport::clearLog();
        // Another episode's sound recorded again before each request.
        testsupport::runTool(u"/usr/bin/touch"_s,
                             {u"-d"_s, u"2026-12-1%1 0%2:00:00"_s.arg(run).arg(run),
                              native(suiteSound(u"00003333"_s))});
        const qsizetype sentBefore = storesOf(named(u"ART00003"_s, 1));
        ASSERT_NO_FATAL_FAILURE(request(u"00002222"_s));
        EXPECT_EQ(liveSounds(), (QStringList{named(kEpisode, 1), named(u"ART00003"_s, 1)}));
        EXPECT_EQ(storesOf(named(u"ART00003"_s, 1)), sentBefore + 1);
        EXPECT_EQ(stamp(u"ART00002"_s), before);
        EXPECT_EQ(incidentsOf(u"ART00002"_s).size(), 1)
            << testsupport::errorEntries().join(u'\n').toStdString();
        EXPECT_FALSE(QFile::exists(server->home() + kRemote + named(u"ART00002"_s, 1)));
    }
}

// A sound whose local file is missing: no feed names it, an incident names its episode; a sound
// of a track-linked episode re-tagged since it went goes again at the next request.
TEST_F(PublicationDays, AMissingSoundIsLeftOutAndARetaggedOneGoesAgain) {
    const QString local = u"C:\\Producteur\\ART00002.mp3"_s;
    ASSERT_TRUE(QDir().mkpath(native(u"C:\\Producteur\\"_s)));
    ASSERT_NO_FATAL_FAILURE(addEpisode(u"ART00002"_s, u"00002222"_s, u"00002"_s, local));
    // No track to make it from: its sound is nowhere.
    ASSERT_NO_FATAL_FAILURE(
        addEpisode(u"ART00003"_s, QString(), u"00003"_s, u"C:\\Producteur\\Ailleurs.mp3"_s));
    QByteArray mp3("ID3\x03\x00\x00\x00\x00\x00\x00", 10);
    mp3 += QByteArray(40000, 'a');
    site.writeFile(local, mp3);
    day(1);
    ASSERT_NO_FATAL_FAILURE(request(kSong));
    EXPECT_EQ(liveSounds(), (QStringList{named(kEpisode, 1), named(u"ART00002"_s, 1)}));
    EXPECT_EQ(incidentsOf(u"ART00003"_s).size(), 1)
        << testsupport::errorEntries().join(u'\n').toStdString();
    EXPECT_EQ(storesOf(named(u"ART00002"_s, 1)), 1);

    // Re-tagged: the same track's other episode sound changes on this computer.
    mp3[20] = 'b';
    site.writeFile(local, mp3);
    ASSERT_NO_FATAL_FAILURE(request(kSong));
    EXPECT_EQ(storesOf(named(u"ART00002"_s, 1)), 2);
    EXPECT_EQ(liveSounds(), (QStringList{named(kEpisode, 1), named(u"ART00002"_s, 1)}));
    EXPECT_TRUE(onServer(kRemote + named(u"ART00002"_s, 1)) == mp3);
}

// The image of day 2 refused while the feed goes: the feed's image block names day 1's image,
// which the server holds.
TEST_F(PublicationDays, AnImageThatFailsLeavesTheFeedNamingTheImageTheServerHolds) {
    day(1);
    ASSERT_NO_FATAL_FAILURE(request(kSong));
    day(2);
    ASSERT_NO_FATAL_FAILURE(addEpisode(u"ART00002"_s, u"00002222"_s, u"00002"_s));
    server->setFaults({{u"refuse_store_suffix"_s, u"POD00001_20261214.jpg.part"_s}});
    ASSERT_NO_FATAL_FAILURE(request(u"00002222"_s));
    EXPECT_EQ(liveSounds(), (QStringList{named(kEpisode, 1), named(u"ART00002"_s, 2)}));
    const QString feed = QString::fromUtf8(onServer(kRemote + kFeedName));
    static const QRegularExpression image(u"<image>.*<link>([^<]*)</link>.*</image>"_s,
                                          QRegularExpression::DotMatchesEverythingOption);
    EXPECT_EQ(image.match(feed).captured(1), kImageName) << feed.toStdString();
    EXPECT_TRUE(onServer(kRemote + kImageName) == site.readFile(kShowImage));
    EXPECT_FALSE(QFile::exists(server->home() + kRemote + u"POD00001_20261214.jpg"_s));
}

} // namespace
} // namespace roadtest

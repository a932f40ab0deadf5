// The upload stage against a server that drops the control connection or fills its disk: during
// the sound's transfer (the request fails in words, marks nothing sent, and the next one sends the
// sound), during one sound of several (the image and the feed stay back until it went), and
// between two renames of the feed's replacement (the feed is published within the request).
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "upload_stage_fixture.h"

namespace uploadstagetest {

namespace {

class UploadStageDropped : public UploadStageTest {
protected:
    // Every line and incident the request left holds no text of the library's or the system's.
    void expectNoSystemText() const {
        for (const QString& text : logged() + incidents()) {
            EXPECT_FALSE(text.contains(u"errno"_s) || text.contains(u"response reading"_s) ||
                         text.contains(u"Timeout was reached"_s))
                << text.toStdString();
        }
    }
    bool anyIncidentStartsWith(const QString& start) const {
        const QStringList texts = incidents();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const QString& text) { return text.startsWith(start); });
    }
};

// The server closes the control connection right after it opened the sound's store (125/150),
// then takes new connections, refuses them, or answers them 421: the incident says the server
// closed the connection during the transfer, nothing is marked sent, and the next request sends
// the sound and the files after it.
TEST_F(UploadStageDropped, AConnectionClosedDuringTheSoundIsSaidInWordsAndTheNextRequestSendsIt) {
    const struct {
        const char* name;
        QJsonObject faults;
        // The server never takes a connection again: the next request goes to another one.
        bool gone;
    } cases[] = {
        {"new connections taken", {}, false},
        {"new connections refused", {{u"refuse_connections_after_close"_s, true}}, true},
        {"new connections answered 421",
         {{u"refuse_connections_after_close"_s, u"421 Too many connections (2) from this IP"_s}},
         false},
    };
    makeFiles(qsizetype{20000});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetEarlierRequests();
        FtpServer server;
        ASSERT_NO_FATAL_FAILURE(serve(server));
        QJsonObject faults = c.faults;
        faults.insert(u"close_control_on_opening"_s, u".mp3.part"_s);
        server.setFaults(faults);

        EXPECT_FALSE(publishing::runUploadStage(job()));
        ASSERT_TRUE(server.log().contains(u"closes the control connection after opening"_s))
            << server.log().toStdString();
        EXPECT_TRUE(anyIncidentStartsWith(u"Err:  UL: FTP: UploadFile error: "_s + kRemote +
                                          kSoundName +
                                          u": The server closed the connection during the "
                                          u"transfer"_s))
            << incidents().join(u'\n').toStdString();
        expectNoSystemText();
        EXPECT_FALSE(stored(kSong, u"DateModification"_s).has_value()) << history().data();
        EXPECT_EQ(soundPublishedMark(kEpisode), u"N"_s);
        EXPECT_FALSE(QFile::exists(server.home() + kRemote + kSoundName));
        if (c.faults.isEmpty()) {
            // Removed over a new connection.
            EXPECT_EQ(QDir(server.home() + kRemote).entryList(QDir::Files), QStringList());
        }

        FtpServer good;
        FtpServer& next = c.gone ? good : server;
        if (c.gone) {
            ASSERT_NO_FATAL_FAILURE(serve(good));
        }
        next.setFaults({});
        clearLists();
        EXPECT_TRUE(publishing::runUploadStage(job()));
        expectThreeArrived(next);
        EXPECT_TRUE(stored(kSong, u"DateModification"_s).has_value());
        EXPECT_EQ(soundPublishedMark(kEpisode), u"O"_s);
        expectNoSystemText();
    }
}

// A show's three sounds, one of which fails: the server closes the control connection after 20,000
// bytes of it, or answers "552 Disk full". The other sounds go whole, but the image and the feed
// stay back (the live feed is the one from before) and the stage answers that nothing was
// published. On the server made good, the next request sends the failed sound, the image and the
// feed naming it, and not again the track's sound once it went.
TEST_F(UploadStageDropped, ASoundThatFailsKeepsTheImageAndFeedBackUntilItGoes) {
    const QString otherSound = episodeSoundName(u"ART00002"_s);
    const struct {
        const char* name;
        QJsonObject faults;
        QString failed;
    } cases[] = {
        {"connection closed during the published episode's sound",
         {{u"close_control_after"_s, 20000}, {u"close_control_suffix"_s, kSoundName + u".part"_s}},
         kSoundName},
        {"552 during another episode's sound",
         {{u"fail_store_after"_s, 20000},
          {u"fail_store_reply"_s, u"552 Disk full"_s},
          {u"fail_store_suffix"_s, otherSound + u".part"_s}},
         otherSound},
    };
    makeFiles(qsizetype{60000});
    const QByteArray olderFeed = "<rss version=\"2.0\"><channel><title>old</title></channel></rss>";
    const QString feed = kRemote + u"POD00001.xml"_s;
    const QString image = kRemote + u"POD00001_20261213.jpg"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetEarlierRequests();
        FtpServer server;
        ASSERT_NO_FATAL_FAILURE(serve(server));
        QFile older(server.home() + feed);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        ASSERT_EQ(older.write(olderFeed), olderFeed.size());
        older.close();
        const publishing::UploadList queue = threeEpisodesQueue(60000);
        server.setFaults(c.faults);

        EXPECT_FALSE(publishing::runUploadStage(job(queue)));
        EXPECT_TRUE(onServer(server, feed) == olderFeed) << server.log().toStdString();
        EXPECT_FALSE(QFile::exists(server.home() + image));
        for (const publishing::UploadEntry& row : queue) {
            if (row.soundName == c.failed) {
                EXPECT_FALSE(QFile::exists(server.home() + kRemote + row.soundName));
            } else {
                EXPECT_TRUE(onServer(server, kRemote + row.soundName) == local(row.localFile))
                    << row.soundName.toStdString();
            }
        }
        for (const QString& file : {u"Image"_s, u"Data"_s}) {
            EXPECT_TRUE(loggedText(u"UDP: Upload Auto: Upload: "_s + file +
                                   u" file: No Export because a sound file upload failed"_s))
                << stageTexts().join(u'\n').toStdString();
        }
        EXPECT_EQ(stored(kSong, u"DateModification"_s).has_value(), c.failed != kSoundName);
        EXPECT_EQ(soundPublishedMark(kEpisode), c.failed == kSoundName ? u"N"_s : u"O"_s);

        server.setFaults({});
        clearLists();
        const qsizetype trackStores = stores(server).filter(kSoundName).size();
        EXPECT_TRUE(publishing::runUploadStage(job(queue)));
        for (const publishing::UploadEntry& row : queue) {
            EXPECT_TRUE(onServer(server, kRemote + row.soundName) == local(row.localFile))
                << row.soundName.toStdString();
        }
        EXPECT_TRUE(onServer(server, image) == local(kImage));
        EXPECT_TRUE(onServer(server, feed) == local(kFeed));
        EXPECT_EQ(stores(server).filter(kSoundName).size(),
                  trackStores + (c.failed == kSoundName ? 1 : 0));
        EXPECT_EQ(soundPublishedMark(kEpisode), u"O"_s);
    }
}

// A server that refuses to rename over a file closes the control connection after its 250 to the
// move aside of the published feed, and takes new connections: the rename-in, which never reached
// the server, goes over a new connection, and the feed is published within the request, with no
// failure in the log.
TEST_F(UploadStageDropped, AConnectionClosedAfterTheFeedMovedAsideStillPublishesTheFeed) {
    FtpServerOptions options;
    options.noRenameOver = true;
    FtpServer server(options);
    ASSERT_NO_FATAL_FAILURE(serve(server));
    const QByteArray olderFeed = "<rss version=\"2.0\"><channel><title>old</title></channel></rss>";
    QFile older(server.home() + kRemote + u"POD00001.xml"_s);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    ASSERT_EQ(older.write(olderFeed), olderFeed.size());
    older.close();
    makeFiles(qsizetype{20000});
    server.setFaults({{u"close_after"_s, QJsonArray{FtpServer::timedFault(
                                             u"RNTO"_s, 0, u"/POD00001.xml.previous"_s)}}});

    EXPECT_TRUE(publishing::runUploadStage(job()));
    ASSERT_TRUE(server.log().contains(u"closes the control connection"_s))
        << server.log().toStdString();
    EXPECT_TRUE(onServer(server, kRemote + u"POD00001.xml"_s) == local(kFeed))
        << server.log().toStdString();
    EXPECT_EQ(QDir(server.home() + kRemote).entryList(QDir::Files),
              (QStringList{u"POD00001.xml"_s, u"POD00001_20261213.jpg"_s, kSoundName}));
    for (const QString& text : logged() + incidents()) {
        EXPECT_FALSE(text.contains(u"UploadFile error"_s)) << text.toStdString();
    }
    expectNoSystemText();
    EXPECT_EQ(soundPublishedMark(kEpisode), u"O"_s);
}

} // namespace

} // namespace uploadstagetest

// A session end during an automatic podcast: the converter stops, the transfer is cancelled, the
// run ends at once, and what it leaves on disk is absent or whole. A user's quit waits for the
// run's end.
#include <QElapsedTimer>
#include <QPointer>
#include <csignal>

#include "platform/win/session_end.h"
#include "podcast_run.h"
#include "publishing/file_transfer.h"

using namespace podcasttest;

namespace {

class PodcastSessionEnd : public PodcastRun {
protected:
    void TearDown() override {
        platform::win::SessionEnd::resetForTests();
        PodcastRun::TearDown();
    }
    // The track's sound: a long MPEG-1 Layer II ".s48" as the suite keeps its titles.
    QString longSound(int seconds) {
        const QString s48 = u"C:\\TK_Sons\\Musique\\long.s48"_s;
        QDir().mkpath(QFileInfo(native(s48)).path());
        testsupport::runTool(
            u"ffmpeg"_s,
            {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
             u"sine=frequency=440:sample_rate=48000:duration=%1"_s.arg(seconds), u"-ac"_s, u"2"_s,
             u"-c:a"_s, u"mp2"_s, u"-b:a"_s, u"256k"_s, u"-f"_s, u"mp2"_s, native(s48)});
        return s48;
    }
    // ffprobe's duration of a file, in whole seconds.
    static int seconds(const QString& nativePath) {
        return qRound(testsupport::runTool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s,
                                                          u"format=duration"_s, u"-of"_s,
                                                          u"csv=p=0"_s, nativePath})
                          .trimmed()
                          .toDouble());
    }
};

TEST_F(PodcastSessionEnd, DuringTheConversionNothingIsSentAndNoPartialSoundIsLeft) {
    const QString source = longSound(600);
    const QString target = sounds() + u"13122026_Jingle.mp3"_s;
    // The end comes once the converter has started writing.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFileInfo(native(target)).size() > 0 ||
            runTexts().contains(u"Launch Convert: Frm_Main:GestionPodCastVantorel"_s)) {
            poll.stop();
            platform::win::SessionEnd::requestEnd(SIGTERM);
        }
    });
    poll.start(5);
    QElapsedTimer took;
    took.start();
    run(mainCase({{u"FichierSon"_s, u"Serveur"_s, source}}));
    EXPECT_LT(took.elapsed(), 5000);
    ASSERT_TRUE(platform::win::SessionEnd::ending());
    EXPECT_FALSE(server.log().contains(u"USER"_s));
    EXPECT_FALSE(runTexts().contains(u"UDP: Upload Auto: End"_s));
    if (exists(target)) {
        EXPECT_EQ(seconds(native(target)), 600);
    }
    EXPECT_TRUE(page().PvDeletions.empty());
}

TEST_F(PodcastSessionEnd, DuringTheSoundsUploadTheRestIsNotSentAndTheFeedIsWhole) {
    testsupport::FtpServerOptions slow;
    slow.uploadBytesPerSecond = 16 * 1024;
    FtpServer throttled(slow);
    ASSERT_TRUE(throttled.started());
    QDir().mkpath(throttled.home() + u"/auto"_s);
    // A minute of sound takes a minute to send: the end comes in the middle.
    const QString source = longSound(60);
    bool ended = false;
    QElapsedTimer sinceEnd;
    QObject::connect(main->FileTransferUL[0], &publishing::FileTransfer::FileTransferProgress, main,
                     [&](qint64 current, qint64) {
                         if (!ended && current > 64 * 1024) {
                             ended = true;
                             sinceEnd.start();
                             platform::win::SessionEnd::requestEnd(SIGTERM);
                         }
                     });
    run(mainCase({{u"FTP"_s, u"NoPort"_s, QString::number(throttled.port())},
                  {u"FichierSon"_s, u"Serveur"_s, source}}));
    ASSERT_TRUE(ended);
    EXPECT_LT(sinceEnd.elapsed(), 5000);
    const QString log = throttled.log();
    EXPECT_FALSE(log.contains(u"RNTO"_s)) << "the sound never gets its name";
    EXPECT_FALSE(log.contains(u"00000001.jpg"_s));
    EXPECT_FALSE(log.contains(u"Podcast.xml"_s));
    EXPECT_TRUE(runTexts().contains(u"UDP: Upload Auto: End"_s));
    const QString feed = native(Lib_Public::PbSDossierLocal[0] + u"Podcast.xml"_s);
    testsupport::runTool(u"xmllint"_s, {u"--noout"_s, feed});
    EXPECT_EQ(seconds(native(sounds() + u"13122026_Jingle.mp3"_s)), 60);
}

TEST_F(PodcastSessionEnd, AUsersQuitDuringTheUploadsWaitsForTheRunsEnd) {
    bool asked = false;
    bool stillLoaded = false;
    // The quit comes as a user's click does: an event that the run's next wait processes.
    QObject::connect(main->FileTransferUL[0], &publishing::FileTransfer::FileTransferProgress, main,
                     [&](qint64 current, qint64) {
                         if (!asked && current > 0) {
                             asked = true;
                             QTimer::singleShot(0, main, [&] {
                                 answer = platform::win::mb::vbYes;
                                 main->Unload(1);
                                 stillLoaded = !main->isUnloaded();
                             });
                         }
                     });
    // The run starts from the application's event loop, as a request does in the program; the
    // unload ends that loop.
    bool ran = false;
    // The unload destroys the window later, once its code has returned.
    const QPointer<Frm_Main> window = main;
    QTimer::singleShot(0, main, [&] {
        run(mainCase());
        ran = true;
    });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safety.start(30000);
    QCoreApplication::exec();
    safety.stop();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(stillLoaded);
    EXPECT_EQ(received(), (QStringList{u"/auto/13122026_Jingle.mp3"_s, u"/auto/00000001.jpg"_s,
                                       u"/auto/Podcast.xml"_s}));
    EXPECT_TRUE(runTexts().contains(u"UDP: Upload Auto: End"_s));
    EXPECT_TRUE(window.isNull() || window->isUnloaded());
}

} // namespace

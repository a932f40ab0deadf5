// Playback on the null output: sounds decoded at the clock's pace into the capture file, checked
// by sox, never by our own decoder.
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "outside_tool.h"
#include "platform/audio/audio_player.h"
#include "scoped_env.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace audio = platform::audio;

namespace {

// This is the path form the component is given. Anything that touches the real disk, such as
// mkpath or ffmpeg, goes through site.native first.
const QString kFolder = u"C:\\Sons\\"_s;

using testsupport::runTool;

// A number that a sox report gives after its label.
double soxValue(const QString& report, const QString& label) {
    // The label is escaped and matched literally, so its inner spaces must be exactly those sox
    // prints. The first number after it is taken, which in "stats" on a stereo file is the Overall
    // column.
    const QRegularExpression re(QRegularExpression::escape(label) + u"\\s*:?\\s*(-?[0-9.]+)"_s);
    const QRegularExpressionMatch m = re.match(report);
    // A missing label fails the test without ending it, and the function then returns 0 because
    // the capture is empty.
    EXPECT_TRUE(m.hasMatch()) << label.toStdString() << " in " << report.toStdString();
    return m.captured(1).toDouble();
}

class PlaybackTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        QDir().mkpath(site.native(kFolder));
        // Players 0 to 3 are the ones waitForTheEnd polls. A failure here skips the test body.
        ASSERT_GT(component.InitDJSystem(4, 0, {0, 0, 0, 0}), 0);
    }

    // A sine made by ffmpeg; `pan` places it ("c0=c0|c1=c0" both channels).
    QString make(const QString& name, int hz, double seconds,
                 const QString& pan = u"c0=c0|c1=c0"_s) {
        // The sine source is mono, so `pan` reads only c0. A call with 440 and 2.0 asks for
        // "sine=frequency=440:duration=2:sample_rate=48000".
        runTool(u"ffmpeg"_s,
                {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                 u"sine=frequency=%1:duration=%2:sample_rate=48000"_s.arg(hz).arg(seconds),
                 u"-af"_s, u"pan=stereo|"_s + pan, u"-c:a"_s, u"pcm_s16le"_s,
                 site.native(kFolder + name)});
        return kFolder + name;
    }

    // Processes events until every player has ended, at most `ms`.
    void waitForTheEnd(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            bool playing = false;
            for (int16_t p = 0; p < 4; ++p) {
                int16_t player = p;
                // Only the playing state counts, so a player that is loaded but not yet started
                // looks ended. Call PlaySound first or the wait returns at once.
                playing = playing || component.playerState(player) == audio::kStatePlaying;
            }
            if (!playing) {
                return;
            }
            // qWait keeps the event loop running, which a plain sleep would not.
            QTest::qWait(20);
        }
        ADD_FAILURE() << "still playing after " << ms << " ms";
    }

    QString capture() const { return site.root() + u"/capture.wav"_s; }

    // Declared before the component, so it is set up first and outlives it.
    testsupport::ScopedEnv captureEnv{"TARVIK_AUDIO_CAPTURE", QByteArray()};
    audio::AudioPlayerComponent component;

    // SetUp has already initialised the component by the time this runs. The tests call it before
    // they load a sound.
    void captureTo() { qputenv("TARVIK_AUDIO_CAPTURE", capture().toUtf8()); }
};

} // namespace

TEST_F(PlaybackTest, ASoughtSoundPlaysItsRestAtTheClocksPace) {
    captureTo();
    const QString sine = make(u"sine.wav"_s, 440, 2.0);
    int16_t player = 0;
    ASSERT_EQ(component.LoadSoundFast(player, sine), 0);
    EXPECT_EQ(component.playerState(player), audio::kStateStopped);
    ASSERT_EQ(component.SeekSound(player, 500), 0);
    // The position lies between the clock started before the play and the one started after
    // it, read on either side of the position: a busy machine can pause the test between any two
    // steps. A sound that stood still or forgot its seek would be 400 ms or more away.
    QElapsedTimer beforePlay;
    beforePlay.start();
    ASSERT_EQ(component.PlaySound(player), 0);
    QElapsedTimer afterPlay;
    afterPlay.start();
    QTest::qWait(400);
    EXPECT_EQ(component.playerState(player), audio::kStatePlaying);
    const qint64 least = afterPlay.elapsed();
    double ms = 0;
    ASSERT_EQ(component.position(player, ms, 0), 0);
    const qint64 most = beforePlay.elapsed();
    // With 400 ms elapsed the floor is 500 + 400 - 150 = 750 ms. A sound that forgot its seek
    // (400) or stood still (500) falls below it.
    constexpr double kMargin = 150.0;
    EXPECT_GE(ms, 500.0 + static_cast<double>(least) - kMargin);
    EXPECT_LE(ms, 500.0 + static_cast<double>(most) + kMargin);
    waitForTheEnd(3000);
    EXPECT_EQ(component.playerState(player), audio::kStateEmpty) << "at the end";

    // The seek skips 0.5 s of the 2.0 s file, so the capture must hold 1.5 s.
    EXPECT_NEAR(runTool(u"soxi"_s, {u"-D"_s, capture()}).trimmed().toDouble(), 1.5, 0.05);
    // On a stereo file "stat" reads interleaved samples: a 440 Hz stereo sine reads 311.
    const QString left = runTool(u"sox"_s, {capture(), u"-n"_s, u"remix"_s, u"1"_s, u"stat"_s});
    EXPECT_NEAR(soxValue(left, u"Rough   frequency"_s), 440.0, 5.0);
}

TEST_F(PlaybackTest, AStopHoldsTheSoundAndACloseEmptiesThePlayer) {
    int16_t player = 2;
    ASSERT_EQ(component.LoadSoundFast(player, make(u"long.wav"_s, 440, 3.0)), 0);
    ASSERT_EQ(component.PlaySound(player), 0);
    QTest::qWait(200);
    ASSERT_EQ(component.StopSound(player), 0);
    EXPECT_EQ(component.playerState(player), audio::kStateStopped);
    const int32_t stoppedAt = component.positionMs(player);
    QTest::qWait(100);
    EXPECT_EQ(component.positionMs(player), stoppedAt) << "a stopped sound does not move";
    // Without this, a sound that never started would pass the equality check above by staying at
    // 0.
    EXPECT_GT(stoppedAt, 100);
    ASSERT_EQ(component.CloseSound(player), 0);
    EXPECT_EQ(component.playerState(player), audio::kStateEmpty);
}

TEST_F(PlaybackTest, AVolumeOfMinusSixLowersTheCaptureBySixDecibels) {
    captureTo();
    const QString sine = make(u"sine.wav"_s, 440, 1.0);
    double rms[2] = {};
    // The first pass is the reference. Only the difference between passes is checked, so the
    // sine's own level does not matter.
    const float levels[2] = {0.0f, -6.0f};
    for (int i = 0; i < 2; ++i) {
        int16_t player = 1;
        ASSERT_EQ(component.LoadSoundFast(player, sine), 0);
        ASSERT_EQ(component.SetPlayerVolumeEx(player, levels[i], 1), 0);
        ASSERT_EQ(component.PlaySound(player), 0);
        waitForTheEnd(2000);
        // Both passes use the same capture path, so the level is read before the next one plays.
        rms[i] = soxValue(runTool(u"sox"_s, {capture(), u"-n"_s, u"stats"_s}), u"RMS lev dB"_s);
    }
    EXPECT_NEAR(rms[0] - rms[1], 6.0, 0.5);
}

TEST_F(PlaybackTest, TwoPlayersMixIntoTheCapture) {
    captureTo();
    // Each file is silent on the other's channel. A swapped or missing player therefore shows as a
    // wrong frequency on channel 1 or 2.
    const QString left = make(u"gauche.wav"_s, 440, 1.0, u"c0=c0|c1=0*c0"_s);
    const QString right = make(u"droite.wav"_s, 660, 1.0, u"c0=0*c0|c1=c0"_s);
    int16_t a = 0;
    int16_t b = 3;
    ASSERT_EQ(component.LoadSoundFast(a, left), 0);
    ASSERT_EQ(component.LoadSoundFast(b, right), 0);
    ASSERT_EQ(component.PlaySound(a), 0);
    ASSERT_EQ(component.PlaySound(b), 0);
    waitForTheEnd(2000);
    const QString channel1 = runTool(u"sox"_s, {capture(), u"-n"_s, u"remix"_s, u"1"_s, u"stat"_s});
    const QString channel2 = runTool(u"sox"_s, {capture(), u"-n"_s, u"remix"_s, u"2"_s, u"stat"_s});
    EXPECT_NEAR(soxValue(channel1, u"Rough   frequency"_s), 440.0, 5.0);
    EXPECT_NEAR(soxValue(channel2, u"Rough   frequency"_s), 660.0, 5.0);
}

TEST_F(PlaybackTest, AFadeInRampsTheStartFromSilence) {
    captureTo();
    const QString sine = make(u"sine.wav"_s, 440, 1.0);
    const auto quarterRms = [&](const QString& start) {
        return soxValue(
            runTool(u"sox"_s, {capture(), u"-n"_s, u"trim"_s, start, u"0.25"_s, u"stats"_s}),
            u"RMS lev dB"_s);
    };
    struct Case {
        const char* name;
        bool versionSeven;
        // Over 0 to 0.25 s the gain climbs from 0 to 0.5, so its mean square is 0.25 / 3 = 1/12,
        // and 10 * log10(12) is 10.8 dB. The reference quarter starts at 0.5 s, when the 500 ms
        // ramp is over.
        double firstQuarterBelowLast; // dB
    };
    const Case cases[] = {{"stream member", true, 10.8}, {"player member", false, 10.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t player = 0;
        ASSERT_EQ(component.LoadSoundFast(player, sine), 0);
        // Both branches ask for the same 500 ms by different calls, hence the equal expectations.
        // Each is made after the load and before the play.
        if (c.versionSeven) {
            ASSERT_EQ(component.StreamVolumeSmoothingSet(player, 1, 500, 1, 1), 0);
        } else {
            ASSERT_EQ(component.SetSmoothingTimeLength(player, 500, 0), 0);
        }
        ASSERT_EQ(component.PlaySound(player), 0);
        waitForTheEnd(2000);
        // A linear ramp over the first half: the first quarter's RMS is that of 0 to 0.5.
        EXPECT_NEAR(quarterRms(u"0.5"_s) - quarterRms(u"0"_s), c.firstQuarterBelowLast, 1.0);
    }
    int16_t player = 0;
    EXPECT_EQ(component.StreamVolumeSmoothingSet(player, 1, 100, 1, 3), audio::code::kOutOfRange);
    // Trigger 2 is a valid number with nothing set on it, while 7 is refused as a number. The two
    // errors must stay distinct.
    EXPECT_EQ(component.RemoveTrigger(player, 2), audio::code::kNoSuchTrigger);
    EXPECT_EQ(component.RemoveTrigger(player, 7), audio::code::kOutOfRange);
}

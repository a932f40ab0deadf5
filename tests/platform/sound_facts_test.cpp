// The component's sound facts, read from the container without decoding, against ffprobe on
// sounds ffmpeg makes; and the codes it answers for what it cannot do.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "outside_tool.h"
#include "platform/audio/audio_player.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace audio = platform::audio;

namespace {

const QString kSoundsFolder = u"C:\\Sons\\"_s;

using testsupport::runTool;

// The fields stay 0 when ffprobe prints no matching line, so a failed probe makes the comparison
// fail.
struct Probe {
    int sampleRate = 0;
    double durationMs = 0;
};

Probe ffprobe(const QString& path) {
    // The sample rate comes from the first audio stream, the duration from the container. The nw=1
    // option drops the section wrappers, leaving plain lines such as "sample_rate=44100" and
    // "duration=2.000000", the latter becoming 2000 ms.
    const QString out = runTool(
        u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"a:0"_s, u"-show_entries"_s,
                       u"stream=sample_rate:format=duration"_s, u"-of"_s, u"default=nw=1"_s, path});
    Probe p;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QString value = line.section(u'=', 1);
        if (line.startsWith(u"sample_rate="_s)) {
            p.sampleRate = value.toInt();
        } else if (line.startsWith(u"duration="_s)) {
            p.durationMs = value.toDouble() * 1000.0;
        }
    }
    return p;
}

// Makes sounds in the site's drive C: and holds the one component under test. make() gives ffmpeg
// the native path but returns the Windows path that the component takes; ffprobe needs it turned
// native again.
class SoundFactsTest : public testsupport::TestSiteFixture {
protected:
    // A stereo sine made by ffmpeg, as a Windows path of the test's drive C:.
    QString make(const QString& name, const QStringList& codec, double seconds = 2.0) {
        const QString path = site.native(kSoundsFolder + name);
        QDir().mkpath(site.native(kSoundsFolder));
        // The sine source is mono, so -ac 2 makes it stereo. The codec options stand after the
        // input and before the output path, because ffmpeg applies them to the file that follows.
        runTool(u"ffmpeg"_s,
                QStringList{u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                            u"sine=frequency=440:duration=%1"_s.arg(seconds), u"-ac"_s, u"2"_s} +
                    codec + QStringList{path});
        return kSoundsFolder + name;
    }

    audio::AudioPlayerComponent component;
    // A result above 0 means started. A failed ASSERT leaves only this helper, so the calling test
    // would still run on.
    void start() { ASSERT_GT(component.InitDJSystem(4, 0, {0, 0, 0, 0}), 0); }
};

} // namespace

TEST_F(SoundFactsTest, FactsMatchFfprobeForEveryFormat) {
    start();
    struct Case {
        QString name;
        QStringList codec;
        int kbps; // 0: not checked
        double frameMs;
    };
    // frameMs is the tolerance on the duration, about one codec frame: 1152 samples at 44100 Hz
    // last 26.1 ms, and at 48000 Hz 24.0 ms. The WAV rate is 48000 x 16 bits x 2 channels = 1536
    // kbps. Vorbis is given no bit rate, so none is checked.
    const Case cases[] = {
        {u"mp3.mp3"_s,
         {u"-ar"_s, u"44100"_s, u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s},
         128,
         26.1},
        {u"layer2.mp2"_s,
         {u"-ar"_s, u"48000"_s, u"-c:a"_s, u"mp2"_s, u"-b:a"_s, u"256k"_s},
         256,
         24.0},
        {u"vorbis.ogg"_s, {u"-ar"_s, u"44100"_s, u"-c:a"_s, u"libvorbis"_s}, 0, 23.3},
        {u"wma.wma"_s,
         {u"-ar"_s, u"44100"_s, u"-c:a"_s, u"wmav2"_s, u"-b:a"_s, u"128k"_s},
         128,
         46.5},
        {u"wav.wav"_s, {u"-ar"_s, u"48000"_s, u"-c:a"_s, u"pcm_s16le"_s}, 1536, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString file = make(c.name, c.codec);
        const Probe probe = ffprobe(site.native(file));
        // Every case loads into player 1 without closing it, so a load must also replace the sound
        // already there.
        int16_t player = 1;
        ASSERT_EQ(component.LoadSoundFast(player, file), 0);
        ASSERT_EQ(component.ReadSoundInfo(player), 0);
        EXPECT_EQ(component.sampleRate(player), probe.sampleRate);
        if (c.kbps > 0) {
            EXPECT_EQ(component.bitRate(player), c.kbps);
        }
        double ms = 0;
        // The duration comes back through ms; the return value is only the code.
        ASSERT_EQ(component.soundDuration(player, ms, 0), 0);
        EXPECT_NEAR(ms, probe.durationMs, c.frameMs);
        // The whole-millisecond form is the same duration rounded to nearest, not cut: 2037.6
        // would give 2038.
        EXPECT_EQ(component.soundDurationMs(player), static_cast<int32_t>(std::llround(ms)));
        // The duration asked by file name must agree with the loaded player's, and asking again
        // must give the same answer.
        EXPECT_EQ(component.GetSoundFileDuration(file), component.soundDurationMs(player));
        EXPECT_EQ(component.GetSoundFileDuration(file), component.GetSoundFileDuration(file));
    }
}

TEST_F(SoundFactsTest, TheSuitesCopyIsRecognisedByItsContent) {
    start();
    const QString original =
        make(u"titre.mp2"_s, {u"-ar"_s, u"48000"_s, u"-c:a"_s, u"mp2"_s, u"-b:a"_s, u"256k"_s});
    // The copy keeps the bytes but bears the extension .s48, so the name does not tell the format.
    const QString copy = kSoundsFolder + u"TK000001.s48"_s;
    ASSERT_TRUE(QFile::copy(site.native(original), site.native(copy)));
    int16_t a = 0;
    int16_t b = 1;
    ASSERT_EQ(component.LoadSoundFast(a, original), 0);
    ASSERT_EQ(component.LoadSoundFast(b, copy), 0);
    // ReadSoundInfo is not called here, so the load alone must make these facts available. The bit
    // rate is compared with 256 itself, since two zeros would also be equal.
    EXPECT_EQ(component.sampleRate(b), component.sampleRate(a));
    EXPECT_EQ(component.bitRate(b), 256);
    EXPECT_EQ(component.soundDurationMs(b), component.soundDurationMs(a));
}

TEST_F(SoundFactsTest, AnswersTheComponentsCodes) {
    int16_t player = 0;
    EXPECT_EQ(component.CloseSound(player), audio::code::kNotInitialised) << "before the start";
    EXPECT_EQ(component.lastError(), audio::code::kNotInitialised);
    // A refused start returns 0 and leaves its reason in lastError. The start() that follows must
    // then succeed on the same component.
    EXPECT_EQ(component.InitDJSystem(4, 0, {9, 9, 9, 9}), 0) << "no device 9";
    EXPECT_EQ(component.lastError(), audio::code::kInvalidDevice);
    start();
    site.writeFile(kSoundsFolder + u"texte.mp3"_s, "ceci n'est pas un son\r\n");
    struct Case {
        const char* name;
        int16_t player;
        QString file; // empty: close instead of load
        int32_t code;
    };
    // The system is started with 4 players, numbered 0 to 3, so 4 is the first invalid one.
    // "player 4 load" also names an absent file: the player's code must win over the file's.
    const Case cases[] = {
        {"missing file", 0, kSoundsFolder + u"absent.mp3"_s, audio::code::kInvalidSoundFile},
        {"a text named .mp3", 0, kSoundsFolder + u"texte.mp3"_s, audio::code::kInvalidSoundFile},
        {"close on an empty player", 2, {}, audio::code::kNoSoundLoaded},
        {"player 4", 4, {}, audio::code::kInvalidPlayer},
        {"player 4 load", 4, kSoundsFolder + u"absent.mp3"_s, audio::code::kInvalidPlayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t p = c.player;
        const int32_t got =
            c.file.isEmpty() ? component.CloseSound(p) : component.LoadSoundFast(p, c.file);
        EXPECT_EQ(got, c.code);
        // The code returned and the one kept in lastError must agree for each refusal.
        EXPECT_EQ(component.lastError(), c.code);
    }
    // The one return value carries either a duration or a code, so callers must tell them apart.
    EXPECT_EQ(component.GetSoundFileDuration(kSoundsFolder + u"absent.mp3"_s),
              audio::code::kInvalidSoundFile);
    // Player 3 is the last valid number and nothing was loaded into it, so the answer concerns the
    // missing sound, not the player.
    int16_t empty = 3;
    EXPECT_EQ(component.ReadSoundInfo(empty), audio::code::kNoSoundLoaded);
    // Stopping an empty player, as the shutdown does for every player, is no error to report.
    EXPECT_EQ(component.StopSound(empty), audio::code::kNothingToStop);
}

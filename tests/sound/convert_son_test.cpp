// Real conversions through the converter stand-in, found by the registry store as the program
// finds the real one; results are checked by ffprobe, ffmpeg's volumedetect and sox.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QSlider>
#include <QThread>
#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/lib_main_ini.h"
#include "converter_site.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/converter/conversion_job.h"
#include "platform/win/paths.h"
#include "signal_child.h"
#include "sound/lib_directx.h"
#include "sound_fixture.h"
#include "sound_tools.h"
#include "wait_for.h"

using namespace Qt::StringLiterals;
using soundtest::SoundTest;

namespace {

// Zone number given to ConvertSon by convert().
constexpr int16_t kConvertZone = 1;
using soundtest::kAppPaths;
using soundtest::kStandIn;

} // namespace

// Fixture for conversions through ConvertSon. A test makes its source under D:\Sons, sets the
// effect controls on the setup form with trim() or normalise(), then calls convert(). The
// conversion picks its settings up from those controls, so they must be set before the call.
class ConvertSonStandInTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // The key's Path value holds the folder of the converter, not the program itself, and in
        // the Windows form of the path. A fatal failure here makes GoogleTest skip the test body.
        ASSERT_EQ(Lib_Main::SetRegValue(
                      Lib_Main::HKEY_LOCAL_MACHINE, kAppPaths + u"CoreConverter.exe"_s, u"Path"_s,
                      platform::win::fromNativePath(QFileInfo(kStandIn).absolutePath()), 1),
                  0);
        QDir().mkpath(site.native(u"D:\\Sons\\"_s));
        QDir().mkpath(site.native(u"C:\\Out\\"_s));
    }

    // The test sound: 2 s silence, 6 s sine at -12 dBFS, 2 s silence (`silence` in the gaps).
    QString source(const QString& silence = u"0"_s) {
        // The file is made at its native path, but callers get the Windows path, which is the form
        // convert() and args() work with. The name is the same on every call, so a loop replaces
        // the sound of its previous case.
        const QString wav = site.native(u"D:\\Sons\\Source.wav"_s);
        // An amplitude of 0.25119 is 20*log10(0.25119) = -12 dB. The levels expected by the
        // normalisation test are all counted from this peak.
        soundtest::makeSound(wav, 2, 6, 2, 0.25119, silence);
        return u"D:\\Sons\\Source.wav"_s;
    }

    // Runs the conversion as the main form does and returns its result. The tests read the target
    // straight after this call, so the conversion has to be over when it returns.
    bool convert(const QString& format, int32_t frequency, int32_t debit, const QString& src,
                 const QString& target) {
        bool wait = true;
        return main->ConvertSon(kConvertZone, format, frequency, debit, src, target, wait);
    }

    // Leftover temporary files of the conversions in a folder.
    QStringList temporaries(const QString& folder) const {
        // The temporary names begin with a dot, so without QDir::Hidden the list would be empty
        // whatever the folder holds, and the checks for leftovers would prove nothing.
        return QDir(site.native(folder)).entryList({u".*.part"_s}, QDir::Files | QDir::Hidden);
    }

    // Turns on effect 0 with the given ends. With digital set, option 0 is chosen, otherwise
    // option 1, which cuts by the threshold. The threshold is passed as text so that a test can
    // also type something that is no number.
    void trim(bool start, bool end, bool digital, const QString& threshold = u"-50"_s) {
        setup->CheckEffectActif[0]->setValue(1);
        // Both boxes are written on each call, also when off. Otherwise a case in a loop would
        // inherit the ends chosen by the case before it.
        setup->CheckEffetCutDebut->setValue(start ? 1 : 0);
        setup->CheckEffetCutFin->setValue(end ? 1 : 0);
        setup->OptionEffetTrim[digital ? 0 : 1]->setChecked(true);
        setup->TexteEffetCutSeuil[0]->setText(threshold);
        setup->TexteEffetCutSeuil[1]->setText(u"100"_s);
    }
    // Turns on effect 1. The mode is the index of the option button: as the tests use them, 0
    // brings the peak and 1 the mean level to `desire`, 2 is adaptive, and 3 applies the gain
    // `fixed`. maxAmp is text, and limits the gain in mode 0.
    void normalise(int mode, const QString& maxAmp, int desire, int fixed) {
        setup->CheckEffectActif[1]->setValue(1);
        setup->OptionEffetNormalise[mode]->setChecked(true);
        setup->TexteEffetNormalisationMax->setText(maxAmp);
        setup->SliderEffetNormalisation[0]->setValue(desire);
        setup->SliderEffetNormalisation[1]->setValue(fixed);
    }
};

TEST_F(ConvertSonStandInTest, EachFormatAsFfprobeReadsIt) {
    // source() runs first and writes the wav from which the s48 file is made. All the formats
    // below are then converted from that one s48 file.
    soundtest::makeS48(site.native(source()), site.native(u"D:\\Sons\\Source.s48"_s));
    struct Case {
        QString format;
        int32_t frequency;
        int32_t debit;
        QString codec;
        QString bitRate; // empty: not checked
    };
    // The rate is asked in kbit/s and read back in bit/s, so 128 becomes 128000. For wav the 999
    // has no effect: 22050 samples * 2 channels * 16 bits gives 705600.
    const Case cases[] = {
        {u"mp3"_s, 44100, 128, u"mp3"_s, u"128000"_s},
        {u"mp2"_s, 48000, 256, u"mp2"_s, u"256000"_s},
        {u"ogg"_s, 44100, 128, u"vorbis"_s, {}},
        {u"wma"_s, 44100, 128, u"wmav2"_s, u"128000"_s},
        {u"wav"_s, 22050, 999, u"pcm_s16le"_s, u"705600"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        const QString target = u"C:\\Out\\Sortie."_s + c.format;
        ASSERT_TRUE(convert(c.format, c.frequency, c.debit, u"D:\\Sons\\Source.s48"_s, target));
        const auto p = soundtest::probe(site.native(target));
        EXPECT_EQ(p.value(u"codec_name"_s), c.codec);
        EXPECT_EQ(p.value(u"sample_rate"_s), QString::number(c.frequency));
        EXPECT_EQ(p.value(u"channels"_s), u"2"_s);
        if (!c.bitRate.isEmpty()) {
            EXPECT_EQ(p.value(u"bit_rate"_s), c.bitRate);
        }
        // The source lasts 2 + 6 + 2 = 10 s. The margin leaves room for the padding of encoders
        // that work in whole frames: an mp3 frame of 1152 samples at 44100 Hz is about 26 ms.
        EXPECT_NEAR(soundtest::duration(site.native(target)), 10.0, 0.15);
    }
    // An MPEG audio frame opens with its sync bits, here as the bytes ff fb, whereas an ID3v2 tag
    // would open with the letters "ID3".
    EXPECT_EQ(site.readFile(u"C:\\Out\\Sortie.mp3"_s).left(2).toHex(), "fffb")
        << "the mp3 starts with a frame, no tag";
    EXPECT_TRUE(temporaries(u"C:\\Out\\"_s).isEmpty());
    EXPECT_TRUE(logged(u"Convert: V13"_s));
}

TEST_F(ConvertSonStandInTest, Mp2FramesCarryPeakValuesOnTheScaleTheLevelProfileReads) {
    struct Case {
        const char* name;
        double amplitude;
        int peak;  // the 16-bit peak value of a frame in the sine
        int level; // the level profile's level there, 0 to 100
    };
    // The peak is the amplitude on a scale up to 65535, and the level is the same value in
    // percent: 0.25 gives 16384, and 16384 * 100 / 65535 is 25.
    const Case cases[] = {
        {"full scale", 1.0, 65535, 100},
        {"half scale", 0.5, 32768, 50},
        {"a quarter", 0.25, 16384, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1 s of silence, 1 s of the sine, 1 s of silence.
        soundtest::makeSound(site.native(u"D:\\Sons\\Plein.wav"_s), 1, 1, 1, c.amplitude);
        ASSERT_TRUE(convert(u"mp2"_s, 48000, 256, u"D:\\Sons\\Plein.wav"_s, u"C:\\Out\\P.mp2"_s));
        const QByteArray b = site.readFile(u"C:\\Out\\P.mp2"_s);
        ASSERT_GT(b.size(), 0);
        // At 48 kHz a Layer II frame takes 144 * 256000 / 48000 = 768 bytes exactly, with no
        // padding. The file must therefore divide evenly, and frame f starts at f * 768.
        ASSERT_EQ(b.size() % 768, 0);
        // Reads a two-byte value, high byte first, at offset `at` of a frame. The cast to uchar
        // matters: a plain char may be signed, and a byte from 80 hex upwards would then spoil the
        // sum.
        const auto peak = [&b](qsizetype frame, qsizetype at) {
            const auto* u = reinterpret_cast<const uchar*>(b.constData() + frame * 768 + at);
            return (u[0] << 8) | u[1];
        };
        const qsizetype frames = b.size() / 768;
        // Finding the frame header at every multiple of 768 shows that the offsets used by peak()
        // are right and that writing the peak values has left the headers alone.
        for (qsizetype f = 0; f < frames; ++f) {
            ASSERT_EQ(b.mid(f * 768, 2).toHex(), "fffd") << "frame " << f;
        }
        // 24 ms per frame: frame 10 is in the first silence, frame frames/2 in the sine.
        EXPECT_EQ(peak(10, 763), 0);
        EXPECT_EQ(peak(10, 766), 0);
        // Three seconds make about 125 frames, so frames / 2 is near frame 62, at about 1.5 s and
        // well inside the sine. The offsets 763 and 766 hold the two values of a stereo frame.
        EXPECT_NEAR(peak(frames / 2, 763), c.peak, 2);
        EXPECT_NEAR(peak(frames / 2, 766), c.peak, 2);
        // Only the frames' last bytes changed: the sound still decodes whole.
        EXPECT_NEAR(soundtest::duration(site.native(u"C:\\Out\\P.mp2"_s)), 3.0, 0.15);

        // The cases write different sounds under the one name P.mp2, so anything kept in P.gpx
        // from the case before would describe another sound.
        QFile::remove(site.native(u"C:\\Out\\P.gpx"_s));
        int32_t nb = 0;
        QByteArray levels;
        Lib_DirectX::EnergieLit(nb, u"C:\\Out\\P.mp2"_s, 3000, levels);
        ASSERT_EQ(nb, frames);
        ASSERT_EQ(levels.size(), frames + 1);
        const auto* n = reinterpret_cast<const uchar*>(levels.constData());
        // The array has one entry more than there are frames, and entry 0 is not a frame's level.
        // Frame f is at n[f + 1]: n[11] is frame 10, the silent one checked above.
        EXPECT_EQ(*std::max_element(n + 1, n + 1 + frames), c.level);
        EXPECT_EQ(n[1 + frames / 2], c.level);
        EXPECT_LE(n[11], 1) << "the silence stays at the bottom";
    }
}

TEST_F(ConvertSonStandInTest, PeakValuesWidenInEveryLayerTwoFrameAndTheSoundStaysTheSame) {
    struct Case {
        const char* name;
        QStringList encoding;
        int peaksPerFrame;
    };
    // The cases differ in how frames must be walked. At 44.1 kHz, 144 * 128000 / 44100 is 417.96,
    // so frames are 417 or 418 bytes long and a fixed step would lose its place. A mono frame has
    // one peak value instead of two.
    const Case cases[] = {
        {"48 kHz stereo, 768-byte frames", {u"-ar"_s, u"48000"_s, u"-b:a"_s, u"256k"_s}, 2},
        {"44.1 kHz, padded frames", {u"-ar"_s, u"44100"_s, u"-b:a"_s, u"128k"_s}, 2},
        {"24 kHz, MPEG-2 frames", {u"-ar"_s, u"24000"_s, u"-b:a"_s, u"64k"_s}, 2},
        {"mono: one value per frame",
         {u"-ar"_s, u"48000"_s, u"-ac"_s, u"1"_s, u"-b:a"_s, u"128k"_s},
         1},
    };
    // Returns the MD5 of the decoded sound, not of the file, so two files with different peak
    // bytes compare equal as long as they sound the same.
    const auto decoded = [](const QString& file) {
        return soundtest::runToolApart(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s,
                                                     u"-i"_s, file, u"-f"_s, u"md5"_s, u"-"_s})
            .out.trimmed();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A full-scale square wave: every frame's peaks are at the top of the encoder's scale.
        const QString before = site.native(u"D:\\Sons\\Avant.mp2"_s);
        const QString after = site.native(u"D:\\Sons\\Apres.mp2"_s);
        // ffmpeg is called directly because convert() already delivers widened values, as the test
        // before shows. The wave has a period of 20 ms, shorter than the shortest frame here (1152
        // samples at 48 kHz, 24 ms), so full frames contain both its extremes.
        soundtest::ffmpeg(
            QStringList{
                u"-f"_s, u"lavfi"_s, u"-i"_s,
                u"aevalsrc=exprs='if(lt(mod(t*50,1),0.5),1,-1)|if(lt(mod(t*50,1),0.5),1,-1)'"
                u":s=48000:d=2"_s,
                u"-c:a"_s, u"libtwolame"_s, u"-energy_levels"_s, u"1"_s} +
            c.encoding + QStringList{u"-f"_s, u"mp2"_s, before});
        // QFile::copy does not overwrite, so the file of the previous case has to go first.
        QFile::remove(after);
        ASSERT_TRUE(QFile::copy(before, after));
        ASSERT_TRUE(platform::converter::widenPeakLevels(after));
        const QByteArray a = site.readFile(u"D:\\Sons\\Avant.mp2"_s);
        const QByteArray b = site.readFile(u"D:\\Sons\\Apres.mp2"_s);
        ASSERT_EQ(a.size(), b.size());
        // Every changed byte is the high byte of a 32767 that became 65535.
        int widened = 0;
        // From 7fff to ffff only the high byte changes. A widened value thus counts once, and a
        // change at any other place fails one of the two comparisons.
        for (qsizetype i = 0; i + 1 < a.size(); ++i) {
            if (a[i] != b[i]) {
                ASSERT_EQ(QByteArray(a.constData() + i, 2).toHex(), "7fff") << "at " << i;
                ASSERT_EQ(QByteArray(b.constData() + i, 2).toHex(), "ffff") << "at " << i;
                ++widened;
            }
        }
        // One packet is one MP2 frame. Output that is no number turns into 0 and is stopped by the
        // check that follows.
        const int frames =
            soundtest::runToolApart(u"ffprobe"_s,
                                    {u"-v"_s, u"error"_s, u"-count_packets"_s, u"-select_streams"_s,
                                     u"a:0"_s, u"-show_entries"_s, u"stream=nb_read_packets"_s,
                                     u"-of"_s, u"csv=p=0"_s, after})
                .out.trimmed()
                .toInt();
        ASSERT_GT(frames, 10);
        // Two frames may lack top values, as the ends of the sound need not fill a frame. With 84
        // stereo frames, 164 to 168 widened values pass.
        EXPECT_GE(widened, (frames - 2) * c.peaksPerFrame) << "of " << frames << " frames";
        EXPECT_LE(widened, frames * c.peaksPerFrame);
        EXPECT_EQ(decoded(after), decoded(before)) << "the audio is untouched";
        // If decoding failed for both files, both results would be empty and the comparison above
        // would still hold.
        EXPECT_FALSE(decoded(after).isEmpty());
    }
}

TEST_F(ConvertSonStandInTest, SilenceTrimmingCutsTheChosenEnds) {
    struct Case {
        const char* name;
        bool start, end, digital;
        QString silence; // in the gaps
        QString threshold;
        double expected;
    };
    const QString souffle = u"0.000316*sin(2*PI*3000*t)"_s; // -70 dBFS
    // Each cut end takes 2 s off the 10 s. The hiss at -70 dB is not digital silence, so the
    // digital option keeps it, while a threshold of -50 dB lies above it and cuts it. The "abc"
    // case uses the hiss too, so a result of 6 s shows that a level is still applied.
    const Case cases[] = {
        {"both ends", true, true, false, u"0"_s, u"-50"_s, 6.0},
        {"start only", true, false, false, u"0"_s, u"-50"_s, 8.0},
        {"end only", false, true, false, u"0"_s, u"-50"_s, 8.0},
        {"neither", false, false, false, u"0"_s, u"-50"_s, 10.0},
        {"digital silence keeps a hiss", true, true, true, souffle, u"-50"_s, 10.0},
        {"a level of -50 dB cuts the hiss", true, true, false, souffle, u"-50"_s, 6.0},
        {"a level that is no number takes -50", true, true, false, souffle, u"abc"_s, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = source(c.silence);
        trim(c.start, c.end, c.digital, c.threshold);
        ASSERT_TRUE(convert(u"wav"_s, 48000, 128, src, u"C:\\Out\\T.wav"_s));
        EXPECT_NEAR(soundtest::duration(site.native(u"C:\\Out\\T.wav"_s)), c.expected, 0.15);
    }
}

TEST_F(ConvertSonStandInTest, NormalisationReachesTheLevelAsked) {
    struct Case {
        const char* name;
        int mode;
        QString maxAmp;
        int desire, fixed;
        bool average; // check mean_volume rather than max_volume
        double expected;
    };
    // The source peaks at -12 dB. Reaching -1 takes +11, which a maximum of 20 allows; a maximum
    // of 3 stops at -9. With "abc" the 12 dB needed for 0 are held to 8, giving -4. The source's
    // mean level, silences included, is about -17 dB, so the mean case has to lower the sound.
    const Case cases[] = {
        {"fixed +6", 3, u"8"_s, 0, 6, false, -6.0},
        {"peak to -1", 0, u"20"_s, -1, 0, false, -1.0},
        {"peak to -1 at most +3", 0, u"3"_s, -1, 0, false, -9.0},
        {"mean level to -20", 1, u"20"_s, -20, 0, true, -20.0},
        {"a maximum that is no number takes 8", 0, u"abc"_s, 0, 0, false, -4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = source();
        normalise(c.mode, c.maxAmp, c.desire, c.fixed);
        ASSERT_TRUE(convert(u"wav"_s, 48000, 128, src, u"C:\\Out\\N.wav"_s));
        const auto v = soundtest::volume(site.native(u"C:\\Out\\N.wav"_s));
        // The mean level gets a wider margin than the peak: 1 dB instead of 0.5.
        EXPECT_NEAR(c.average ? v.mean : v.max, c.expected, c.average ? 1.0 : 0.5);
    }
}

TEST_F(ConvertSonStandInTest, AdaptiveNormalisationNarrowsTheGapOfLoudAndQuiet) {
    const QString wav = site.native(u"D:\\Sons\\Deux.wav"_s);
    // Ten seconds at amplitude 0.5 are followed by ten at 0.05. The ratio of 10 is a gap of 20 dB.
    soundtest::ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s,
                       u"aevalsrc=exprs='if(lt(t,10),0.5,0.05)*sin(2*PI*440*t)|"
                       u"if(lt(t,10),0.5,0.05)*sin(2*PI*440*t)':s=48000:d=20"_s,
                       u"-c:a"_s, u"pcm_s16le"_s, wav});
    normalise(2, u"20"_s, 0, 0);
    ASSERT_TRUE(convert(u"wav"_s, 48000, 128, u"D:\\Sons\\Deux.wav"_s, u"C:\\Out\\A.wav"_s));
    // Each measure covers 6 s starting 2 s into its half, which keeps it clear of the change of
    // level at 10 s. The gap after conversion must be more than 6 dB smaller, so below about 14
    // dB.
    const double before = soundtest::soxRmsDb(wav, 2, 6) - soundtest::soxRmsDb(wav, 12, 6);
    const QString sortie = site.native(u"C:\\Out\\A.wav"_s);
    const double after = soundtest::soxRmsDb(sortie, 2, 6) - soundtest::soxRmsDb(sortie, 12, 6);
    EXPECT_NEAR(before, 20.0, 0.5);
    EXPECT_LT(after, before - 6.0);
}

// The stand-in run as the command-line conversion runs it, for its failures.
class StandInFailureTest : public ConvertSonStandInTest {
protected:
    // Gives the exit code and the error text, which ConvertSon reduces to true or false.
    soundtest::ToolRun lancer(const QStringList& arguments) {
        return soundtest::runToolApart(kStandIn, arguments);
    }
    // Builds a complete command line with fixed rate, bit rate and channels. The rate case below
    // replaces the exact text "-freq=44100", so that argument and the case must change together.
    static QStringList args(const QString& src, const QString& target,
                            const QString& format = u"mp3 (Lame)"_s) {
        return {u"-infile="_s + src,
                u"-outfile="_s + target,
                u"-convert_to="_s + format,
                u"-freq=44100"_s,
                u"-b=128"_s,
                u"-c=2"_s};
    }
};

TEST_F(StandInFailureTest, EachCauseHasItsCodeAndLeavesNoFile) {
    const QString src = source();
    // An existing target with known contents shows whether a failing run has overwritten or
    // removed it.
    site.writeFile(u"C:\\Out\\Ancien.mp3"_s, "OLD");
    struct Case {
        const char* name;
        QStringList arguments;
        int code;
        QString target;
    };
    // `target` is the file to inspect afterwards, which need not be on the command line: the
    // unknown option case names no outfile. In the case of code 5 the two paths differ only in
    // capitals and still count as one file, and the file inspected is the source itself.
    const Case cases[] = {
        {"missing source", args(u"D:\\Sons\\Absent.wav"_s, u"C:\\Out\\Ancien.mp3"_s), 3,
         u"C:\\Out\\Ancien.mp3"_s},
        {"MP3 in capitals", args(src, u"C:\\Out\\Ancien.mp3"_s, u"MP3"_s), 4,
         u"C:\\Out\\Ancien.mp3"_s},
        {"target is the source", args(src, u"d:\\sons\\SOURCE.wav"_s, u"wav"_s), 5, src},
        {"missing target folder", args(src, u"C:\\Absent\\x.mp3"_s), 6, u"C:\\Absent\\x.mp3"_s},
        {"unknown option", QStringList{u"-infile="_s + src, u"-bogus=1"_s}, 2,
         u"C:\\Out\\Ancien.mp3"_s},
        {"a rate that is no number",
         QStringList(args(src, u"C:\\Out\\Ancien.mp3"_s))
             .replaceInStrings(u"-freq=44100"_s, u"-freq=x"_s),
         2, u"C:\\Out\\Ancien.mp3"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty `before` stands for a target that does not exist, as in the missing folder
        // case. The other targets all have contents, so the two meanings don't mix.
        const QByteArray before =
            QFile::exists(site.native(c.target)) ? site.readFile(c.target) : QByteArray();
        const auto r = lancer(c.arguments);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty());
        if (before.isEmpty()) {
            EXPECT_FALSE(QFile::exists(site.native(c.target)));
        } else {
            EXPECT_EQ(site.readFile(c.target), before) << "an older target stays untouched";
        }
        EXPECT_TRUE(temporaries(u"C:\\Out\\"_s).isEmpty());
    }
}

TEST_F(StandInFailureTest, ConvertSonIsFalseWhenTheConverterFails) {
    const QString src = source();
    site.writeFile(u"C:\\Out\\Ancien.mp3"_s, "OLD");
    // The converter refuses the format in capitals with code 4, as the test above shows. Here that
    // failure has to reach the caller as false.
    EXPECT_FALSE(convert(u"MP3"_s, 44100, 128, src, u"C:\\Out\\Ancien.mp3"_s));
    EXPECT_EQ(site.readFile(u"C:\\Out\\Ancien.mp3"_s), "OLD");

    // The call above may have logged its own converter start. Without clearing, the check that no
    // converter is started could see that entry.
    clearLog();
    const QString sourceSameFile = u"d:\\SONS\\source.WAV"_s;
    EXPECT_FALSE(convert(u"wav"_s, 44100, 128, src, sourceSameFile));
    EXPECT_TRUE(incident(u"Err: Convert: Target file is the source file: "_s + sourceSameFile));
    EXPECT_FALSE(logged(u"Convert: V13"_s)) << "no converter is started";
    // The size shows that the source still holds its sound and was not emptied by being opened as
    // a target.
    EXPECT_GT(QFileInfo(site.native(src)).size(), 1000000);
}

TEST_F(StandInFailureTest, SigtermStopsFfmpegAndLeavesNoFile) {
    // Ten minutes of sound, long enough to be stopped on the way.
    const QString s48 = site.native(u"D:\\Sons\\Long.s48"_s);
    soundtest::ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=f=440:r=48000:d=600"_s, u"-ac"_s,
                       u"2"_s, u"-c:a"_s, u"mp2"_s, u"-b:a"_s, u"256k"_s, u"-f"_s, u"mp2"_s, s48});
    site.writeFile(u"C:\\Out\\L.ogg"_s, "OLD");
    QProcess p;
    p.start(kStandIn, args(u"D:\\Sons\\Long.s48"_s, u"C:\\Out\\L.ogg"_s, u"ogg"_s));
    ASSERT_TRUE(p.waitForStarted());
    // Stopped once ffmpeg writes, however long a busy machine takes to start it.
    QElapsedTimer started;
    started.start();
    // waitForFinished(10) is both the pause between two looks at the folder and the way out if the
    // converter ends early. The checks after the loop tell which of the three conditions ended it.
    while (temporaries(u"C:\\Out\\"_s).isEmpty() && started.elapsed() < 30000 &&
           !p.waitForFinished(10)) {
    }
    ASSERT_EQ(p.state(), QProcess::Running) << "the conversion ended too soon to be stopped";
    ASSERT_FALSE(temporaries(u"C:\\Out\\"_s).isEmpty()) << "ffmpeg writes under its temporary name";
    ASSERT_TRUE(testsupport::signalChild(p.processId(), SIGTERM));
    ASSERT_TRUE(p.waitForFinished(10000));
    // An exit code of its own means that the converter handles SIGTERM and cleans up before it
    // leaves, rather than being ended by the signal.
    EXPECT_EQ(p.exitCode(), 8);
    EXPECT_EQ(site.readFile(u"C:\\Out\\L.ogg"_s), "OLD");
    EXPECT_TRUE(temporaries(u"C:\\Out\\"_s).isEmpty());
    // pgrep -f searches whole command lines and exits with 0 when a process matches. The native
    // path singles out ffmpeg, because the converter itself was given the Windows path.
    const auto remaining = soundtest::runToolApart(u"pgrep"_s, {u"-f"_s, s48});
    EXPECT_NE(remaining.code, 0) << "ffmpeg still runs: " << remaining.out.toStdString();
}

namespace {

using soundtest::holdsOpen;

} // namespace

// Two converters of one target, the second started while the first writes: the second waits
// for the first's end, then converts; a first killed meanwhile leaves the target to the second.
// Neither fails, and nothing is left beside the target.
TEST_F(StandInFailureTest, TwoStandInsOfOneTargetConvertOneAfterTheOther) {
    const QString s48 = site.native(u"D:\\Sons\\Long.s48"_s);
    soundtest::ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=f=440:r=48000:d=120"_s, u"-ac"_s,
                       u"2"_s, u"-c:a"_s, u"mp2"_s, u"-b:a"_s, u"256k"_s, u"-f"_s, u"mp2"_s, s48});
    // The second name also takes a letter outside ASCII through the target's path and its lock
    // path.
    const struct {
        const char* name;
        QString target;
        bool killFirst;
    } cases[] = {
        {"both run to their end", u"C:\\Out\\Deux.mp3"_s, false},
        {"the first killed while the second waits", u"C:\\Out\\Tué.mp3"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = site.native(c.target);
        // Both processes live inside the loop body. When an ASSERT leaves the test early, the
        // QProcess destructor kills what still runs.
        QProcess first;
        first.start(kStandIn, args(u"D:\\Sons\\Long.s48"_s, c.target));
        ASSERT_TRUE(first.waitForStarted());
        // The wait also ends when the first converter finishes, so an early end is reported at
        // once by the next check instead of after 30 s.
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return first.waitForFinished(1) || !temporaries(u"C:\\Out\\"_s).isEmpty(); },
            30000));
        ASSERT_EQ(first.state(), QProcess::Running) << "the first ended before the second began";
        QProcess second;
        second.start(kStandIn, args(u"D:\\Sons\\Long.s48"_s, c.target));
        ASSERT_TRUE(second.waitForStarted());
        if (c.killFirst) {
            // The kill has to come after the second converter has opened the lock. Sent earlier,
            // it could leave the second a free target, and the takeover from a dead holder would
            // go untested.
            const QString lock = platform::converter::targetLockPath(target);
            ASSERT_TRUE(
                testsupport::waitFor([&] { return holdsOpen(second.processId(), lock); }, 30000))
                << "the second waits on the target's lock";
            ASSERT_TRUE(testsupport::signalChild(first.processId(), SIGKILL));
        }
        ASSERT_TRUE(first.waitForFinished(60000));
        ASSERT_TRUE(second.waitForFinished(60000));
        if (!c.killFirst) {
            EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
        }
        // An exit code means something only after a normal exit, so the status is checked as well.
        // The first converter's code is skipped when it was killed.
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
        EXPECT_NEAR(soundtest::duration(target), 120.0, 0.1);
        // The pattern takes in all hidden files, not just the .part ones, and allows time for
        // cleaning up after the converters have ended. The next case also needs this, since it
        // takes the first temporary file it sees as the sign that its own converter is writing.
        EXPECT_TRUE(testsupport::waitFor(
            [&] {
                return QDir(site.native(u"C:\\Out\\"_s))
                    .entryList({u".*"_s}, QDir::Files | QDir::Hidden | QDir::System)
                    .isEmpty();
            },
            10000))
            << QDir(site.native(u"C:\\Out\\"_s))
                   .entryList(QDir::Files | QDir::Hidden | QDir::System)
                   .join(u' ')
                   .toStdString();
    }
}

// A converter killed outright: its guard removes its own temporary file and the target's lock,
// never the temporary of another job writing the same name.
TEST_F(StandInFailureTest, AKilledStandInsGuardRemovesOnlyItsOwnTemporary) {
    const QString s48 = site.native(u"D:\\Sons\\Long.s48"_s);
    soundtest::ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=f=440:r=48000:d=600"_s, u"-ac"_s,
                       u"2"_s, u"-c:a"_s, u"mp2"_s, u"-b:a"_s, u"256k"_s, u"-f"_s, u"mp2"_s, s48});
    // The name has the form of a temporary for the same target, L.ogg, so a cleanup that went by
    // the name pattern alone would take it too.
    const QString other = u".L.ogg.Ab12Cd.part"_s;
    const QString otherPath = site.native(u"C:\\Out\\"_s) + u'/' + other;
    site.writeFile(u"C:\\Out\\"_s + other, "another job's");
    // The open descriptor holds the lock as a running job would, until it is closed at the end.
    // O_CLOEXEC keeps the converter started below from inheriting the descriptor, and with it a
    // share in the lock.
    const int held = ::open(QFile::encodeName(otherPath).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    QProcess p;
    p.start(kStandIn, args(u"D:\\Sons\\Long.s48"_s, u"C:\\Out\\L.ogg"_s, u"ogg"_s));
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(
        testsupport::waitFor([&] { return temporaries(u"C:\\Out\\"_s).size() == 2; }, 30000))
        << "the converter writes under its temporary name";
    // SIGKILL cannot be caught, so the converter has no chance to tidy up itself and the removal
    // must come from a process that outlives it.
    ASSERT_TRUE(testsupport::signalChild(p.processId(), SIGKILL));
    ASSERT_TRUE(p.waitForFinished(10000));
    // waitForFinished only reports the converter's end, and the guard may still be at work then,
    // so the folder is polled. The list must equal the one foreign name: an empty list fails just
    // as a leftover does.
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            return temporaries(u"C:\\Out\\"_s) == QStringList{other} &&
                   !QFile::exists(
                       platform::converter::targetLockPath(site.native(u"C:\\Out\\L.ogg"_s)));
        },
        10000))
        << temporaries(u"C:\\Out\\"_s).join(u' ').toStdString();
    EXPECT_EQ(site.readFile(u"C:\\Out\\"_s + other), "another job's");
    ::close(held);
}

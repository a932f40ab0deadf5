// The episode page's sound panel ("Caractéristiques du son") and the "Spectre" command: the
// recording fake for rates and failures no file gives, the real component and the converter
// stand-in on sounds that ffmpeg makes, checked by ffprobe.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "demo_site.h"
#include "fake_audio_component.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "platform/converter/conversion_job.h"
#include "scoped_env.h"
#include "sound/lib_directx.h"
#include "sound/son_episode.h"
#include "sound_fixture.h"
#include "sound_tools.h"

using namespace Qt::StringLiterals;
using testsupport::FakeAudioComponent;

namespace {

const QString kDossierPodcast = u"E:\\Podcast"_s;
const QString kTemporary = u"E:\\Podcast\\POD00001_ART00003.mp2"_s;
const QString kTemporaryProfile = u"E:\\Podcast\\POD00001_ART00003.gpx"_s;
using soundtest::kFond;

// Fixture for the sound panel and the spectrum command. A test picks its audio side with
// openFake() or openReal(), drives the page through details() or GenererSpectre(), then reads the
// result back with frame(), traced() and PvLDureeSon. The audio state is shared through
// Lib_DirectX, so SetUp resets it before a player is marked open.
class SonTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Lib_DirectX::resetAudioState();
        QDir().mkpath(site.native(kDossierPodcast));
        QDir().mkpath(site.native(u"D:\\Sons"_s));
        setup->TextArticleDossierSons->setText(kDossierPodcast);
        main->TexteEmission[emission::texte::Code]->setText(u"POD00001"_s);
        main->TexteArticle[article::texte::Code]->setText(u"ART00003"_s);
        main->PictureBMPCartouche[0]->resize(540, 109);
        // A value that no test sound has, so a test can tell that GenererSpectre left the panel's
        // duration alone.
        main->PvLDureeSon = 4242;
    }
    // Marks player 0 as open without going through InitDirectXOut, and sets the version that
    // decides which component members the program calls. The recorded calls are emptied last, so
    // later counts start from here.
    void openFake(FakeAudioComponent& fake, float version = 7.0f) const {
        Lib_DirectX::PbTLecteurDirectX[0].Ouvert = true;
        Lib_DirectX::PbFVersionVEDeride = version;
        fake.calls.clear();
    }
    // The real component started on the null output.
    void openReal() {
        site.writeFile(testsupport::kControlFile, {});
        Lib_DirectX::InitDirectXOut(0, 0);
        ASSERT_TRUE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
    }
    void details(const QString& son) {
        main->TexteArticle[article::texte::FichierSon]->setText(son);
        main->InitDetailDonneesSon(1, 1, u"ART00003"_s, u"Test"_s);
    }
    // Six texts in a fixed order: media type, sample rate, format, bit rate, then size and
    // duration. Expected lists in the tests follow the same order.
    QStringList frame() const {
        QStringList f;
        for (std::size_t i = 0; i < 4; ++i) {
            f << main->ComboArticle[i]->Text();
        }
        return f << main->TexteArticleFichierTaille->Text()
                 << main->TexteArticleFichierDuree->Text();
    }
    // Puts known texts in the panel first, so a field that was cleared, kept or rewritten can be
    // told apart. Entry 1 of the combos reads 48000, ogg and 96 for rate, format and bit rate,
    // which is why the untouched fields of the wav and flac cases show those values.
    void fillFrame() const {
        for (std::size_t i = 0; i < 4; ++i) {
            main->ComboArticle[i]->setListIndex(1);
        }
        main->TexteArticleFichierTaille->setText(u"1,00 Ko"_s);
        main->TexteArticleFichierDuree->setText(u"  0:01"_s);
    }
    // Pixels of the waveform image that are not the background.
    int traced() const {
        const QImage im = *main->PictureBMPCartouche[0]->persistentImage();
        int n = 0;
        for (int y = 0; y < im.height(); ++y) {
            for (int x = 0; x < im.width(); ++x) {
                n += im.pixel(x, y) != kFond ? 1 : 0;
            }
        }
        return n;
    }
    void registerStandIn() const {
        ASSERT_EQ(demosite::registerConverter(
                      QFileInfo(QStringLiteral(FEEDMILL_CORE_CONVERTER)).absolutePath()),
                  QString());
    }
    QString sizeText(const QString& path) const {
        return Lib_Main::LibSize(static_cast<double>(QFileInfo(site.native(path)).size()));
    }
};

} // namespace

// The sound file holds filler; the rates come from the fake. For mp3 and mp2 an unknown rate falls
// back to 44100 and an unknown bit rate to 64, with an incident, while 127 and 128000 are both
// taken as 128. The wav and flac cases blank the media type and leave rate and bit rate as they
// were, and an upper-case .WAV is still recognised.
TEST_F(SonTest, FactsByExtensionAndRateWithTheFake) {
    FakeAudioComponent fake;
    openFake(fake);
    fake.durationMs = 185000.4;
    const QString wav = u"D:\\Sons\\E.WAV"_s;
    const struct {
        const char* name;
        QString file;
        int32_t rate;
        int32_t kbps;
        QStringList frame;
        QString incident;
    } cases[] = {
        {"mp3 44100 128",
         u"D:\\Sons\\e.mp3"_s,
         44100,
         128,
         {u"audio/mpeg"_s, u"44100"_s, u"mp3"_s, u"128"_s},
         {}},
        {"22050 Hz",
         u"D:\\Sons\\e.mp3"_s,
         22050,
         128,
         {u"audio/mpeg"_s, u"44100"_s, u"mp3"_s, u"128"_s},
         u"Err: Unknow Frequency: 22050"_s},
        {"127",
         u"D:\\Sons\\e.mp3"_s,
         48000,
         127,
         {u"audio/mpeg"_s, u"48000"_s, u"mp3"_s, u"128"_s},
         {}},
        {"128000 b/s",
         u"D:\\Sons\\e.mp3"_s,
         48000,
         128000,
         {u"audio/mpeg"_s, u"48000"_s, u"mp3"_s, u"128"_s},
         {}},
        {"112",
         u"D:\\Sons\\e.mp3"_s,
         48000,
         112,
         {u"audio/mpeg"_s, u"48000"_s, u"mp3"_s, u"64"_s},
         u"Err: Unknow BitRate: 112"_s},
        {".mp2 shows mp3",
         u"D:\\Sons\\e.mp2"_s,
         48000,
         320,
         {u"audio/mpeg"_s, u"48000"_s, u"mp3"_s, u"320"_s},
         {}},
        {".WAV: rates unchanged", wav, 22050, 112, {QString(), u"48000"_s, u"wav"_s, u"96"_s}, {}},
        {"other extension: format unchanged",
         u"D:\\Sons\\e.flac"_s,
         22050,
         112,
         {QString(), u"48000"_s, u"ogg"_s, u"96"_s},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 3690000 bytes divided by 1048576 give 3.519, shown as 3,52 Mo.
        site.writeFile(c.file, QByteArray(3690000, 'x'));
        fillFrame();
        clearLog();
        fake.rate = c.rate;
        fake.kbps = c.kbps;
        details(c.file);
        EXPECT_EQ(frame(), c.frame + (QStringList{u"3,52 Mo"_s, u"  3:05"_s}));
        EXPECT_EQ(main->PvLDureeSon, 185000);
        if (!c.incident.isEmpty()) {
            EXPECT_TRUE(incident(c.incident));
            EXPECT_TRUE(logLines().contains(u" : : :"_s + c.incident));
        }
        QFile::remove(site.native(c.file));
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// Version 7 reads the length with soundDuration and version 6 with soundDurationMs. Both must give
// 2500 from the fake's 2500.5, and the text drops the half second: 0:02.
TEST_F(SonTest, TheDurationThroughTheMemberOfTheVersion) {
    FakeAudioComponent fake;
    site.writeFile(u"D:\\Sons\\e.mp3"_s, QByteArray(1000, 'x'));
    fake.durationMs = 2500.5;
    const struct {
        float version;
        QString member;
        int32_t duration;
    } cases[] = {{7.0f, u"soundDuration"_s, 2500}, {6.0f, u"soundDurationMs"_s, 2500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        openFake(fake, c.version);
        details(u"D:\\Sons\\e.mp3"_s);
        EXPECT_EQ(fake.callsOf(c.member).size(), 1U);
        EXPECT_EQ(main->PvLDureeSon, c.duration);
        EXPECT_EQ(main->TexteArticleFichierDuree->Text(), u"  0:02"_s);
    }
}

TEST_F(SonTest, NoUsableSoundClearsThePanelAndFailuresAreReported) {
    FakeAudioComponent fake;
    openFake(fake);
    const QString son = u"D:\\Sons\\e.mp3"_s;
    // Three 768-byte blocks of 0xFF: their peak values are at the maximum, so the waveform has
    // something to draw.
    site.writeFile(son, QByteArray(3 * 768, '\xFF'));
    const QStringList empty{QString(), QString(), QString(), QString(), QString(), QString()};
    const struct {
        const char* name;
        QString path;
        QString failing;
    } cleared[] = {{"blank path", u"  "_s, {}},
                   {"missing file", u"D:\\Sons\\absent.mp3"_s, {}},
                   {"not loadable", son, u"LoadSoundFast"_s}};
    for (const auto& c : cleared) {
        SCOPED_TRACE(c.name);
        fake.durationMs = 3000;
        // Loads a good sound first: the panel and the waveform must hold something before the
        // clearing can be observed.
        details(son);
        ASSERT_GT(traced(), 0);
        fillFrame();
        if (!c.failing.isEmpty()) {
            fake.script(c.failing, 0, -6);
        }
        details(c.path);
        EXPECT_EQ(frame(), empty);
        EXPECT_EQ(main->PvLDureeSon, 0);
        EXPECT_EQ(traced(), 0);
        // Loading must work again for the next case and for the failures tested after the loop.
        fake.script(u"LoadSoundFast"_s, 0, 0);
    }
    EXPECT_TRUE(boxes.isEmpty());

    // ReadSoundInfo failing: reported, the frame kept, the duration 0, the sound closed.
    fillFrame();
    const QStringList before = frame();
    // The sound loads but its facts cannot be read, so the player already holds a sound and has to
    // be closed once; the panel still shows what fillFrame put there.
    fake.script(u"ReadSoundInfo"_s, 0, -20);
    fake.calls.clear();
    clearLog();
    details(son);
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(main->PvLDureeSon, 0);
    EXPECT_EQ(fake.callsOf(u"CloseSound"_s).size(), 1U);
    EXPECT_FALSE(common::logControls().ListeIncidents.lines().isEmpty());
    EXPECT_TRUE(logLines().filter(u"ReadSoundInfo"_s).size() > 0);

    // The close failing: an incident naming the sound.
    fake.script(u"ReadSoundInfo"_s, 0, 0);
    fake.script(u"CloseSound"_s, 0, -1);
    details(son);
    EXPECT_TRUE(incident(u"Err: Unable to close the sound file: "_s + son));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SonTest, TheWaveformComesFromTheTemporarySoundWhenItExists) {
    FakeAudioComponent fake;
    openFake(fake);
    fake.durationMs = 3000;
    const QString son = u"D:\\Sons\\e.mp3"_s;
    site.writeFile(son, QByteArray(4 * 768, '\xFF'));
    details(son);
    // Four blocks fit in one 4096-byte record, and the profile lands beside the sound because the
    // temporary copy does not exist yet.
    EXPECT_EQ(site.readFile(u"D:\\Sons\\e.gpx"_s).size(), 4096);
    EXPECT_FALSE(QFileInfo::exists(site.native(kTemporaryProfile)));
    EXPECT_EQ(main->PvTableEnergie.size(), 5);

    // Seven silent blocks, so that the count tells which of the two files was read: 7 here against
    // 4 for the article's own sound.
    site.writeFile(kTemporary, QByteArray(7 * 768, '\0'));
    details(son);
    EXPECT_EQ(site.readFile(kTemporaryProfile).mid(10, 10), "0000000007");
    // A level of 0 is read back as 1, so silence still leaves a trace to draw.
    EXPECT_EQ(main->PvTableEnergie, QByteArray(1, '\0') + QByteArray(7, '\1'));
    EXPECT_GT(traced(), 0);
}

TEST_F(SonTest, AnMp3ThroughTheRealComponentShowsWhatFfprobeReads) {
    testsupport::ScopedEnv nullOnly{"TARVIK_AUDIO_NULL_ONLY", "1"};
    openReal();
    const QString son = u"D:\\Sons\\Episode.mp3"_s;
    soundtest::ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s,
                       u"sine=frequency=440:duration=185:sample_rate=44100"_s, u"-ac"_s, u"2"_s,
                       u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s, site.native(son)});
    const auto facts = soundtest::probe(site.native(son));
    ASSERT_EQ(facts.value(u"sample_rate"_s), u"44100"_s);
    ASSERT_EQ(facts.value(u"bit_rate"_s), u"128000"_s);
    const double seconds = soundtest::duration(site.native(son));
    details(son);
    EXPECT_EQ(frame(), (QStringList{u"audio/mpeg"_s, u"44100"_s, u"mp3"_s, u"128"_s, sizeText(son),
                                    u"  3:05"_s}));
    // The 30 ms allow a little more than one MP3 frame, 1152 samples at 44100 Hz or about 26 ms.
    EXPECT_NEAR(main->PvLDureeSon, seconds * 1000, 30);
    // Its waveform, from a profile built beside the sound.
    EXPECT_TRUE(QFileInfo::exists(site.native(u"D:\\Sons\\Episode.gpx"_s)));
    EXPECT_GT(traced(), 0);
    // The player is free again.
    int16_t player = 0;
    EXPECT_EQ(Frm_Main::Amp3dj1(0).playerState(player), 0);
}

// Follows one spectrum from end to end: the WAV is converted to the mp2 copy, the copy's length
// and peak levels go into the profile, and the profile is read back into PvTableEnergie and drawn.
TEST_F(SonTest, SpectrumOfAWavThroughTheStandInAndTheRealComponent) {
    testsupport::ScopedEnv nullOnly{"TARVIK_AUDIO_NULL_ONLY", "1"};
    openReal();
    registerStandIn();
    const QString son = u"D:\\Sons\\Episode.wav"_s;
    // 3 s of a full-scale sine, then 3 s of digital silence.
    soundtest::makeSound(site.native(son), 0, 3, 3, 1.0);
    main->TexteArticle[article::texte::FichierSon]->setText(son);
    main->GenererSpectre();
    EXPECT_TRUE(boxes.isEmpty());

    const QString native = site.native(kTemporary);
    const auto facts = soundtest::probe(native);
    EXPECT_EQ(facts.value(u"codec_name"_s), u"mp2"_s);
    EXPECT_EQ(facts.value(u"sample_rate"_s), u"48000"_s);
    EXPECT_EQ(facts.value(u"bit_rate"_s), u"256000"_s);
    // At 256 kb/s and 48000 Hz an mp2 frame of 1152 samples lasts 24 ms and takes 768 bytes, so a
    // block is a frame and the file size gives the count.
    const auto n = static_cast<int32_t>(common::roundHalfEven(QFileInfo(native).size() / 768.0));
    const QByteArray profile = site.readFile(kTemporaryProfile);
    EXPECT_EQ(profile.size(), (n + 3999) / 4000 * 4096);
    const int32_t duration = Frm_Main::Amp3dj1(0).GetSoundFileDuration(kTemporary);
    EXPECT_EQ(profile.left(10), Lib_Public::N2S(duration, 10, 0, u"0"_s).toLatin1());
    EXPECT_EQ(profile.mid(10, 10), Lib_Public::N2S(n, 10, 0, u"0"_s).toLatin1());

    ASSERT_EQ(main->PvTableEnergie.size(), n + 1);
    // 3 s are 125 frames of 24 ms; the frames around the edge are left out. The full-scale sine
    // reaches the top of the waveform.
    for (int i = 3; i <= 120; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(static_cast<uint8_t>(main->PvTableEnergie.at(i)), 100, 2);
    }
    // Silence follows frame 125, and its level 0 reads as 1. The bounds skip the frames next to
    // the edge and the last two of the file.
    for (int i = 130; i <= n - 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(main->PvTableEnergie.at(i), '\1');
    }
    EXPECT_GT(traced(), 0);
    // GenererSpectre reads a length for the profile but leaves the panel's own duration as it was.
    EXPECT_EQ(main->PvLDureeSon, 4242);
    EXPECT_TRUE(logLines().contains(u"0: : :Launch Convert: Frm_Main:GenererSpectre"_s));

    // A second "Spectre" converts again and rebuilds the profile.
    clearLog();
    main->GenererSpectre();
    EXPECT_TRUE(logged(u"Create Gpx Start: "_s + kTemporary));
    EXPECT_EQ(site.readFile(kTemporaryProfile), profile);
}

// "Spectre" pressed again while its conversion runs (the wait takes the user's clicks), at the
// first look at the events or once the converter writes: the second is refused in words and
// starts nothing; the first ends whole, with no incident.
TEST_F(SonTest, ASecondSpectrumOfTheSameCopyIsRefusedWhileTheFirstRuns) {
    registerStandIn();
    FakeAudioComponent fake;
    fake.durationMs = 120000;
    const QString son = u"D:\\Sons\\Long.wav"_s;
    // Two minutes of sound keep the conversion running long enough for the timer to fire while it
    // is under way.
    soundtest::makeSound(site.native(son), 0, 120, 0, 0.5);
    main->TexteArticle[article::texte::FichierSon]->setText(son);
    const QString copy = site.native(kTemporary);
    const struct {
        const char* name;
        bool onceWriting;
    } cases[] = {
        {"at the first look at the events", false},
        {"once the converter writes", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openFake(fake, 4.0f);
        QFile::remove(copy);
        clearLog();
        boxes.clear();
        int pressed = 0;
        QTimer again;
        QObject::connect(&again, &QTimer::timeout, [&] {
            // Runs inside the first GenererSpectre, while it waits and processes events. In the
            // second case the press is held back until the converter is known to be at work on
            // this copy.
            if (pressed == 0 && (!c.onceWriting || platform::converter::conversionUnderWay(copy))) {
                // Raised before the nested call, so a further tick during that call cannot press
                // again.
                ++pressed;
                main->GenererSpectre();
            }
        });
        again.start(c.onceWriting ? 5 : 0);
        main->GenererSpectre();
        again.stop();
        EXPECT_EQ(pressed, 1);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].prompt,
                  u"Le spectre de ce son est déjà en cours de calcul:\r\n\r\n"_s + kTemporary);
        // vbExclamation is 48 in the VB convention, two bits, so the masked value is compared with
        // the whole constant; a test for non-zero would also accept vbCritical, 16.
        EXPECT_EQ(boxes[0].buttons & platform::win::mb::vbExclamation,
                  platform::win::mb::vbExclamation);
        EXPECT_EQ(logLines().filter(u"Launch Convert: Frm_Main:GenererSpectre"_s).size(), 1);
        EXPECT_TRUE(common::logControls().ListeIncidents.lines().isEmpty())
            << common::logControls().ListeIncidents.lines().join(u'\n').toStdString();
        EXPECT_NEAR(soundtest::duration(copy), 120.0, 0.1);
        EXPECT_TRUE(QFileInfo::exists(site.native(kTemporaryProfile)));
        // No name starting with a dot may remain; the Hidden flag is needed for the listing to
        // show such names.
        EXPECT_EQ(QDir(site.native(kDossierPodcast))
                      .entryList({u".*"_s}, QDir::Files | QDir::Hidden | QDir::System),
                  QStringList());
    }
}

// Versions 4 and 7 ask for the file's length directly, and version 3 loads the sound to read it.
// Version 7 takes the loading path as well when the direct call fails, and that failure is logged.
// The three cases end with the same 2000 ms in the profile.
TEST_F(SonTest, SpectrumReadsTheDurationByVersionAndReportsItsFailures) {
    registerStandIn();
    FakeAudioComponent fake;
    fake.durationMs = 2000;
    const QString son = u"D:\\Sons\\Episode.wav"_s;
    soundtest::makeSound(site.native(son), 0, 1, 1, 0.5);
    main->TexteArticle[article::texte::FichierSon]->setText(son);
    const QString load = u"LoadSoundFast(0,"_s + kTemporary + u")"_s;
    const QString fileDuration = u"GetSoundFileDuration("_s + kTemporary + u")"_s;
    const struct {
        const char* name;
        float version;
        int32_t fileDurationCode;
        QStringList calls;
        bool reported;
    } cases[] = {
        {"version 4: the file's duration", 4.0f, 0, {fileDuration}, false},
        {"version 3: the sound loaded",
         3.0f,
         0,
         {load, u"SetPlayerVolumeEx(0,0,1)"_s, u"ReadSoundInfo(0)"_s, u"soundDurationMs(0)"_s,
          u"CloseSound(0)"_s},
         false},
        {"version 7, the file's duration failing",
         7.0f,
         -6,
         {fileDuration, load, u"StreamVolumeSet(0,0,1)"_s, u"ReadSoundInfo(0)"_s,
          u"soundDuration(0,0)"_s, u"CloseSound(0)"_s},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openFake(fake, c.version);
        fake.script(u"GetSoundFileDuration"_s, -1, c.fileDurationCode);
        clearLog();
        main->GenererSpectre();
        QStringList calls = fake.callTexts();
        // Smoothing calls are left out of the comparison; what remains must match exactly and in
        // order, ending with the close where a sound was loaded.
        calls.removeIf([](const QString& t) {
            return t.startsWith(u"StreamVolumeSmoothing"_s) || t.startsWith(u"SetSmoothing"_s);
        });
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(site.readFile(kTemporaryProfile).left(10), "0000002000");
        EXPECT_EQ(logLines().filter(u"8: :"_s).filter(u"GetSoundFileDuration"_s).isEmpty(),
                  !c.reported);
        EXPECT_EQ(main->PvLDureeSon, 4242);
        EXPECT_TRUE(boxes.isEmpty());
    }

    // The temporary sound cannot be loaded: the message, nothing drawn.
    openFake(fake, 3.0f);
    // Under version 3 the length needs a loaded sound, so this failure leaves no other way to read
    // it.
    fake.script(u"LoadSoundFast"_s, 0, -6);
    // Wipes what the earlier cases drew; otherwise the count of traced pixels could not be 0.
    main->PictureBMPCartouche[0]->Cls();
    main->GenererSpectre();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].prompt, u"Impossible d'ouvrir le fichier:\r\n\r\n"_s + kTemporary);
    EXPECT_EQ(boxes[0].title, soundtest::kWindowTitle);
    EXPECT_EQ(traced(), 0);
}

// A blank path and a missing file are refused before anything is touched: the profile, the copy
// and the component stay as they were. A failed conversion comes later, when the earlier profile
// is already gone.
TEST_F(SonTest, SpectrumMessagesAndAFailedConversionStopIt) {
    FakeAudioComponent fake;
    openFake(fake);
    site.writeFile(kTemporaryProfile, "0000001000");
    const struct {
        const char* name;
        QString path;
        QString message;
    } cases[] = {
        {"no sound file", u"  "_s, u"Il n'y a pas de fichier son associé à cet article"_s},
        {"sound missing", u"D:\\Sons\\absent.wav"_s,
         u"Fichier 'D:\\Sons\\absent.wav' non trouvé"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        main->TexteArticle[article::texte::FichierSon]->setText(c.path);
        main->GenererSpectre();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].prompt, c.message);
        EXPECT_EQ(boxes[0].title, soundtest::kWindowTitle);
        EXPECT_EQ(boxes[0].buttons & platform::win::mb::vbCritical, platform::win::mb::vbCritical);
        EXPECT_EQ(site.readFile(kTemporaryProfile), "0000001000");
        EXPECT_FALSE(QFileInfo::exists(site.native(kTemporary)));
        EXPECT_TRUE(fake.calls.empty());
    }

    // No converter: the conversion reports itself; the command stops with no reading.
    boxes.clear();
    // The file exists, so the path checks pass and the command gets as far as the conversion, for
    // which this test registered no converter.
    site.writeFile(u"D:\\Sons\\e.wav"_s, QByteArray(100, 'x'));
    main->TexteArticle[article::texte::FichierSon]->setText(u"D:\\Sons\\e.wav"_s);
    main->GenererSpectre();
    // The old profile does not outlive the attempt, so it cannot be taken for the new sound's.
    EXPECT_FALSE(QFileInfo::exists(site.native(kTemporaryProfile)));
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(main->PvLDureeSon, 4242);
}

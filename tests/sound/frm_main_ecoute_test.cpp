// The episode sound preview on the main window: play and stop images, a double-click on the
// waveform, the 100 ms tick that shows the times and the cursor and ends the preview.
#include <QElapsedTimer>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "common/numbers.h"
#include "fake_audio_component.h"
#include "mainwindow/frm_main.h"
#include "outside_tool.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "scoped_env.h"
#include "sound/lib_directx.h"
#include "sound_fixture.h"

using namespace Qt::StringLiterals;
using testsupport::FakeAudioComponent;
using testsupport::runTool;

namespace {

// Tests the sound preview from click to end. In most tests a fake audio component records the
// calls as texts and answers with a scripted state and position, so the exact order of calls can
// be compared. A start loads, seeks if needed, sets the volume and plays; TimerMain_Timer then
// polls the output, shows the times and the cursor, and ends the preview once the output has
// stopped. The last test replaces the fake with the null output and measures the captured sound.
const QString kListenSound = u"C:\\Sons\\episode.wav"_s;

// The audio state is static and outlasts a test, so it is reset before each one, after the base
// has provided the window and the site. The sound file holds four bytes: with the fake, it has to
// exist but is not decoded.
class PreviewTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Lib_DirectX::resetAudioState();
        Lib_Public::PbBFrmSetupCharge = false;
        site.writeFile(kListenSound, "RIFF");
        main->TexteArticle[article::texte::FichierSon]->setText(kListenSound);
    }
    // The fake as an open output of version 7, no calls recorded.
    void openFake(FakeAudioComponent& fake) const {
        // Marks the output as open by hand, without InitDirectXOut. The recorded calls are cleared
        // last, so that a test starts from an empty list.
        Lib_DirectX::PbTLecteurDirectX[0].Ouvert = true;
        Lib_DirectX::PbFVersionVEDeride = 7.0f;
        fake.calls.clear();
    }
    int scaleWidth() const { return main->PictureBMPCartouche[0]->contentsRect().width(); }
    // The cursor line is placed in the picture's coordinates. Taking off the left edge of the
    // contents makes 0 the start of the sound, whatever the frame's width.
    int cursorX() const {
        return main->LineCurrentPos[0]->x() - main->PictureBMPCartouche[0]->contentsRect().left();
    }
    QString elapsed() const { return main->LabelTpsRestantZone[0]->text(); }
    QString remaining() const { return main->LabelTpsRestantZone[1]->text(); }
    bool showsPicture(int image, int picture) const {
        // The images are compared by their pixels, so two pixmaps with the same picture count as
        // equal.
        return main->ImageBtnMenu[static_cast<std::size_t>(image)]->pixmap().toImage() ==
               Frm_Main::ImageListButton(picture).toImage();
    }
};

// The full stop: a fade, the stop, then the close, in this order. Tests compare against it
// wherever a running preview has to end.
const QStringList kStop250{u"StreamVolumeSmoothingSet(0,0,250,1,2)"_s, u"StopSound(0)"_s,
                           u"CloseSound(0)"_s};

} // namespace

TEST_F(PreviewTest, TheTickShowsTheTimesAndMovesTheCursor) {
    FakeAudioComponent fake;
    openFake(fake);
    // Both times are rounded to whole seconds, with halves going to the even number. Position
    // 65400 of 180000 leaves 114.6 s, shown as 1:55. At 500 the elapsed 0.5 s becomes 0 and the
    // remaining 179.5 s become 180, or 3:00. At 1500 they are 1.5 s, so 2, and 178.5 s, so 178, or
    // 2:58. With a duration of 0 the remainder is negative and appears as a bare -1.
    const struct {
        double position;
        int32_t duration;
        QString elapsed;
        QString remaining;
    } cases[] = {{65400, 180000, u"  1:05"_s, u"  1:55"_s},
                 {500, 180000, u"  0:00"_s, u"  3:00"_s},
                 {1500, 180000, u"  0:02"_s, u"  2:58"_s},
                 {90000.5, 180000, u"  1:30"_s, u"  1:30"_s},
                 {501, 0, u"  0:01"_s, u"-1"_s}};
    // Set directly, without a play, so that the tick is tested alone.
    main->PvBEcouteEnCours = true;
    fake.state = platform::audio::kStatePlaying;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        main->PvLDureeSon = c.duration;
        fake.positionValue = c.position;
        fake.calls.clear();
        main->TimerMain_Timer();
        EXPECT_EQ(fake.callTexts(), (QStringList{u"playerState(0)"_s, u"position(0,0)"_s}));
        EXPECT_EQ(elapsed(), c.elapsed);
        EXPECT_EQ(remaining(), c.remaining);
        // The cursor is the played share of the width. A duration of 0 would divide by zero, so
        // the cursor is expected at the start.
        const int x = c.duration > 0 ? static_cast<int>(common::roundHalfEven(
                                           double(scaleWidth()) / c.duration * c.position))
                                     : 0;
        EXPECT_EQ(cursorX(), x);
    }

    // State 2 changes nothing; no preview, no call at all.
    fake.state = 2;
    fake.positionValue = 1000;
    main->TimerMain_Timer();
    EXPECT_EQ(elapsed(), u"  0:01"_s);
    EXPECT_TRUE(main->PvBEcouteEnCours);
    main->PvBEcouteEnCours = false;
    fake.calls.clear();
    main->TimerMain_Timer();
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(PreviewTest, TheTimesReadOnAWaveformOfAnyColour) {
    platform::controls::PictureBox* shape = main->PictureBMPCartouche[0];
    QImage* drawing = shape->persistentImage();
    ASSERT_NE(drawing, nullptr);
    // No single text colour would read on all three: as grey values, yellow is 215, white 255 and
    // black 0, so white text on yellow would differ by just 40. The labels therefore need a
    // background of their own.
    for (const QColor& colour : {QColor(Qt::yellow), QColor(Qt::white), QColor(Qt::black)}) {
        SCOPED_TRACE(colour.name().toStdString());
        drawing->fill(colour);
        // The grab draws the picture together with its child widgets, so the labels appear as the
        // user sees them.
        const QImage view = shape->grab().toImage();
        for (const QLabel* timeLabel : main->LabelTpsRestantZone) {
            ASSERT_NE(timeLabel, nullptr);
            const QRect zone = timeLabel->geometry().intersected(view.rect());
            ASSERT_FALSE(zone.isEmpty());
            // The most frequent colour is the label's background; its text stands out from it.
            QHash<QRgb, int> counts;
            for (int y = zone.top(); y <= zone.bottom(); ++y) {
                for (int x = zone.left(); x <= zone.right(); ++x) {
                    ++counts[view.pixel(x, y)];
                }
            }
            const QRgb fond =
                std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; })
                    ->first;
            int contrast = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                // The strongest difference counts, because the smoothed edges of letters have
                // greys in between.
                contrast = std::max(contrast, std::abs(qGray(it.key()) - qGray(fond)));
            }
            EXPECT_GT(contrast, 90) << timeLabel->objectName().toStdString();
        }
    }
}

TEST_F(PreviewTest, ADoubleClickPlaysFromThePointPressed) {
    FakeAudioComponent fake;
    openFake(fake);
    main->PvLDureeSon = 60000;
    // A double-click carries no position, so it uses the point stored by the press before it. The
    // press must come first.
    main->PictureBMPCartouche_MouseDown(0, 1, 0, scaleWidth() / 2.0f, 3);
    main->PictureBMPCartouche_DblClick(0);
    // The point's share of the width, applied to the duration: at half the width, 60000 ms give a
    // start near 30000.
    const int32_t start = static_cast<int32_t>(
        common::roundHalfEven(double(scaleWidth() / 2) / scaleWidth() * 60000));
    EXPECT_EQ(fake.callTexts(), (QStringList{u"LoadSoundFast(0,"_s + kListenSound + u")"_s,
                                             u"SeekSound(0,%1)"_s.arg(start),
                                             u"StreamVolumeSet(0,0,1)"_s, u"PlaySound(0)"_s}));
    EXPECT_TRUE(main->PvBEcouteEnCours);
    EXPECT_FALSE(main->LineCurrentPos[0]->isHidden());
    // The cursor is shown at once but waits at the start; the next tick moves it.
    EXPECT_EQ(cursorX(), 0);
    EXPECT_TRUE(showsPicture(0, 2));

    // Again while playing: the running preview stops with its fade, then plays from the new point.
    fake.calls.clear();
    main->PictureBMPCartouche_MouseDown(0, 1, 0, 0.4f, 3);
    main->PictureBMPCartouche_DblClick(0);
    EXPECT_EQ(fake.callTexts(),
              (kStop250 + QStringList{u"LoadSoundFast(0,"_s + kListenSound + u")"_s,
                                      u"StreamVolumeSet(0,0,1)"_s, u"PlaySound(0)"_s}))
        << "0.4 pixel rounds to 0: no seek";

    // A duration of 0 starts at the beginning.
    fake.calls.clear();
    main->PvLDureeSon = 0;
    main->PictureBMPCartouche_MouseDown(0, 1, 0, 100, 3);
    main->PictureBMPCartouche_DblClick(0);
    EXPECT_FALSE(fake.callTexts().join(u' ').contains(u"SeekSound"_s));
}

TEST_F(PreviewTest, NoFileOrAMissingFileIsToldAndCallsNothing) {
    FakeAudioComponent fake;
    openFake(fake);
    // Starts a preview, since the rejected double-click must also end what is already playing.
    main->PlaySoundFile(0, 0);
    ASSERT_TRUE(main->PvBEcouteEnCours);
    // The order of the cases matters: the blank path stops the running preview, so nothing is left
    // to stop for the missing file.
    const struct {
        const char* name;
        QString path;
        QString message;
        QStringList calls; // the running preview stops first
    } cases[] = {{"blank", u"   "_s, u"Il n'y a pas de fichier son"_s, kStop250},
                 {"missing", u"C:\\Sons\\absent.wav"_s, u"Fichier son non trouvé"_s, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        fake.calls.clear();
        main->TexteArticle[article::texte::FichierSon]->setText(c.path);
        main->PictureBMPCartouche_DblClick(0);
        EXPECT_EQ(fake.callTexts(), c.calls);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].prompt, c.message);
        EXPECT_EQ(boxes[0].title, soundtest::kWindowTitle);
        // Masks out the icon, so other bits in the box's buttons do not disturb the comparison.
        EXPECT_EQ(boxes[0].buttons & platform::win::mb::vbCritical, platform::win::mb::vbCritical);
        EXPECT_FALSE(main->PvBEcouteEnCours);
    }
}

// The same image starts and stops: a click during a preview just stops it, and another click is
// needed to play again, from the start and so without a seek.
TEST_F(PreviewTest, ThePlayImageStopsThenPlaysFromTheStart) {
    FakeAudioComponent fake;
    openFake(fake);
    main->ImageBtnMenu_Click(0);
    EXPECT_TRUE(main->PvBEcouteEnCours);
    fake.calls.clear();
    main->ImageBtnMenu_Click(0);
    EXPECT_EQ(fake.callTexts(), kStop250);
    EXPECT_FALSE(main->PvBEcouteEnCours);
    // Picture 1 is the play image at rest and picture 2 the one during a preview; the stop image
    // shows picture 3.
    EXPECT_TRUE(showsPicture(0, 1));
    EXPECT_TRUE(showsPicture(1, 3));
    EXPECT_TRUE(main->LineCurrentPos[0]->isHidden());
    EXPECT_EQ(elapsed(), QString());
    EXPECT_EQ(remaining(), QString());
    fake.calls.clear();
    main->ImageBtnMenu_Click(0);
    EXPECT_EQ(fake.callTexts(), (QStringList{u"LoadSoundFast(0,"_s + kListenSound + u")"_s,
                                             u"StreamVolumeSet(0,0,1)"_s, u"PlaySound(0)"_s}));
    // The stop image stops; with nothing playing it calls nothing.
    fake.calls.clear();
    // Two clicks but one stop sequence expected: the second finds no preview and must not reach
    // the output.
    main->ImageBtnMenu_Click(1);
    main->ImageBtnMenu_Click(1);
    EXPECT_EQ(fake.callTexts(), kStop250);
}

TEST_F(PreviewTest, AFailedStopKeepsThePreviewAndTheNextTickStopsIt) {
    FakeAudioComponent fake;
    openFake(fake);
    main->PlaySoundFile(0, 0);
    // The first StopSound fails with -1 and the next succeeds, so a single stop cannot end the
    // preview.
    fake.scriptCalls(u"StopSound"_s, {-1, 0});
    fake.calls.clear();
    main->ImageBtnMenu_Click(1);
    // After the failure the flag and the playing picture stay, which is what allows the next tick
    // to try again.
    EXPECT_TRUE(main->PvBEcouteEnCours);
    EXPECT_TRUE(showsPicture(0, 2));
    EXPECT_TRUE(showsPicture(1, 3));
    fake.state = platform::audio::kStateStopped;
    fake.calls.clear();
    main->TimerMain_Timer();
    // The tick asks for the state, finds the output stopped and skips the position. It then
    // repeats the whole stop sequence, not just the call that failed.
    EXPECT_EQ(fake.callTexts(), (QStringList{u"playerState(0)"_s} + kStop250));
    EXPECT_FALSE(main->PvBEcouteEnCours);
}

TEST_F(PreviewTest, APreviewOnTheNullOutputPlaysFromTheClickAndEndsByItself) {
    // Both variables must be set before the output is opened below, and they last until the end of
    // the test.
    testsupport::ScopedEnv nullOnly{"TARVIK_AUDIO_NULL_ONLY", "1"};
    const QString capture = site.root() + u"/capture.wav"_s;
    testsupport::ScopedEnv captureEnv{"TARVIK_AUDIO_CAPTURE", capture.toUtf8()};
    site.writeFile(testsupport::kControlFile, {});
    // Replaces the four-byte file by a real one: four seconds of a 440 Hz tone in stereo.
    runTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                          u"sine=frequency=440:duration=4:sample_rate=48000"_s, u"-ac"_s, u"2"_s,
                          u"-c:a"_s, u"pcm_s16le"_s, site.native(kListenSound)});
    Lib_DirectX::InitDirectXOut(0, 0);
    ASSERT_TRUE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
    EXPECT_EQ(setup->ComboPeripherique[0]->List(0), u"Sortie muette"_s);
    EXPECT_EQ(Lib_DirectX::PbFVersionVEDeride, 7.0f);

    main->PvLDureeSon = 4000;
    // The end of the sound is noticed by the tick alone, so the timer has to run while the test
    // waits.
    main->TimerMain->start();
    // The events as the user makes them: a double-click at half the scale width.
    auto* picture = main->PictureBMPCartouche[0];
    const QPoint half(picture->contentsRect().left() + scaleWidth() / 2, 5);
    // As with a real mouse, the press precedes the double-click and supplies its position.
    QMouseEvent press(QEvent::MouseButtonPress, half, picture->mapToGlobal(half), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &press);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, half, picture->mapToGlobal(half), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &dbl);
    ASSERT_TRUE(main->PvBEcouteEnCours);
    // Waiting this way keeps the event loop running, without which the timer would not tick.
    QTest::qWait(500);
    EXPECT_FALSE(elapsed().isEmpty());
    // Playback starts at half the width, so after half a second the cursor must not be further
    // left; two pixels are allowed for rounding.
    EXPECT_GT(cursorX(), scaleWidth() / 2 - 2);
    QElapsedTimer t;
    t.start();
    // About two seconds of sound remain, so five are a generous limit that still lets a stuck
    // preview fail instead of hanging.
    while (main->PvBEcouteEnCours && t.elapsed() < 5000) {
        QTest::qWait(20);
    }
    EXPECT_FALSE(main->PvBEcouteEnCours) << "ended by itself";
    EXPECT_TRUE(showsPicture(0, 1));
    EXPECT_EQ(elapsed(), QString());
    EXPECT_EQ(remaining(), QString());
    EXPECT_TRUE(main->LineCurrentPos[0]->isHidden());
    main->TimerMain->stop();

    // What is left after the click point. The integer division matches the pixel clicked: a width
    // of 300 gives 4 - 4 * 150 / 300 = 2 seconds. The capture may differ by a tenth of a second.
    const double expected = 4.0 - 4.0 * (scaleWidth() / 2) / scaleWidth();
    EXPECT_NEAR(runTool(u"soxi"_s, {u"-D"_s, capture}).trimmed().toDouble(), expected, 0.1);
    // One channel is enough for the statistics, whose rough frequency shows that the tone itself
    // was played and not silence of the right length.
    const QString stat = runTool(u"sox"_s, {capture, u"-n"_s, u"remix"_s, u"1"_s, u"stat"_s});
    const QRegularExpressionMatch m =
        QRegularExpression(u"Rough\\s+frequency:\\s*([0-9]+)"_s).match(stat);
    ASSERT_TRUE(m.hasMatch()) << stat.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 440, 10);
}

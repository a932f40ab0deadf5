// The waveform and its time grid, read from the pixels of the episode picture's persistent image.
#include <QImage>

#include <gtest/gtest.h>

#include "common/numbers.h"
#include "log_capture.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/picture_box.h"
#include "sound/lib_public_son.h"
#include "sound/son_episode.h"
#include "sound_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using soundtest::kFond;
constexpr QRgb kWave = 0xFFFFFF80;

class WaveformTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        picture = main->PictureBMPCartouche[0];
        // 8100 by 1635 twips, a 2-pixel border: 536 pixels wide inside.
        picture->resize(540, 109);
        ASSERT_EQ(picture->ScaleWidth(), 536);
        ASSERT_EQ(picture->HeightTwips(), 1635);
    }
    // The inner height set to 100 pixels whatever the outer height.
    void scaleHeight100(int outer) {
        picture->resize(540, outer);
        // The frame's width is part of the contents margins.
        const int rest = outer - 100;
        const int cote = picture->frameWidth();
        picture->setContentsMargins(cote, rest / 2, cote, rest - rest / 2);
        ASSERT_EQ(picture->ScaleHeight(), 100);
    }
    void display(const QByteArray& levelBytes, float correction = 0.0f) {
        table = QByteArray(1, '\0') + levelBytes;
        zoom = 1.0f;
        main->EnergieAffiche(picture, static_cast<int32_t>(levelBytes.size()), zoom, 0, table,
                             sound::kSpectrumColour, correction);
    }
    QImage image() const { return *picture->persistentImage(); }
    // The pixels of column x that are not the background.
    int traces(const QImage& im, int x, int from = 0, int to = -1) const {
        int n = 0;
        for (int y = from; y <= (to < 0 ? im.height() - 1 : to); ++y) {
            n += im.pixel(x, y) != kFond ? 1 : 0;
        }
        return n;
    }
    static QByteArray levelBytes(std::initializer_list<int> values, int total, char rest) {
        QByteArray b;
        for (int v : values) {
            b.append(static_cast<char>(v));
        }
        return b + QByteArray(total - b.size(), rest);
    }

    // The error entries logged so far whose text begins so.
    int errors(const QString& start) const {
        int n = 0;
        for (const QString& l : rawLogLines()) {
            n += testsupport::logText(l).startsWith(start) ? 1 : 0;
        }
        return n;
    }

    platform::controls::PictureBox* picture = nullptr;
    QByteArray table;
    float zoom = 0.0f;
};

} // namespace

TEST(EnergieCoefCorrectionLevel, FactorOfACorrection) {
    const struct {
        float correction;
        float factor;
    } cases[] = {{0, 1.0f}, {-10, 0.67f}, {10, 1.33f}, {-30, 0.01f}, {-31, 0.01f}, {-50, 0.01f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.correction);
        EXPECT_FLOAT_EQ(Lib_Public::EnergieCoefCorrectionLevel(c.correction), c.factor);
    }
}

TEST_F(WaveformTest, OneColumnPerPixelSampledAtTheLevelUnderIt) {
    // 100 levels: 38 everywhere but level 100, which is silence.
    display(levelBytes({}, 99, 38) + QByteArray(1, '\1'));
    EXPECT_FLOAT_EQ(zoom, 5.36f);
    const QImage im = image();
    const int milieu = 52;
    // Columns 1 and 2 show element 0: a single point in the middle.
    EXPECT_EQ(traces(im, 1), 1);
    EXPECT_EQ(traces(im, 2), 1);
    EXPECT_EQ(im.pixel(1, milieu), kWave);
    // Column 3 shows level 1 (38 scaled to 52 on 105 pixels), smoothed over 0, 0 and 52: half
    // height 17.
    EXPECT_EQ(traces(im, 3), 35);
    // Columns 534 to 536 show level 100, silence, after level 99: (52 + 1 + 1) / 3 in column
    // 535; column 536 lies just right of the image, as the first column 0 is never drawn.
    EXPECT_EQ(traces(im, 535), 37);
    EXPECT_EQ(traces(im, 0), 0);
    EXPECT_EQ(im.pixel(0, milieu), kFond);
}

TEST_F(WaveformTest, HeightsScaledByThePictureAndSmoothedOverThreeColumns) {
    const struct {
        const char* name;
        int outer;
        float correction;
        QByteArray levels;
        std::vector<int> halves;
    } cases[] = {
        // Scaled 10, 21, 30, 30, then silence (1), then 49 three times.
        {"1635 twips, F = 1.3",
         109,
         0,
         levelBytes({8, 16, 23, 23, 1, 1, 1, 38, 38, 38}, 536, 1),
         {10, 15, 20, 27, 20, 10, 1, 17, 33, 49}},
        {"1620 twips, g = 2, F = 1.15", 108, 0, levelBytes({38, 38, 38}, 536, 1), {44, 44, 44}},
        {"correction 10: 30 becomes 39", 109, 10, levelBytes({23, 23, 23}, 536, 1), {39, 39, 39}},
        {"correction -31: every height 0", 109, -31, levelBytes({38, 38, 38}, 536, 1), {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scaleHeight100(c.outer);
        display(c.levels, c.correction);
        const QImage im = image();
        for (std::size_t k = 0; k < c.halves.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const int x = static_cast<int>(k) + 1;
            EXPECT_EQ(traces(im, x), 2 * c.halves[k] + 1);
            EXPECT_EQ(im.pixel(x, 50 - c.halves[k]), kWave);
            EXPECT_EQ(im.pixel(x, 50 + c.halves[k]), kWave);
        }
    }
}

TEST_F(WaveformTest, NoLevelKeepsTheOldImage) {
    display(levelBytes({}, 50, 38));
    const QImage before = image();
    table = QByteArray(1, '\0');
    zoom = 1.0f;
    main->EnergieAffiche(picture, 0, zoom, 0, table, sound::kSpectrumColour, 0.0f);
    EXPECT_EQ(image(), before);
    EXPECT_FLOAT_EQ(zoom, 1.0f);
}

TEST_F(WaveformTest, TheGridMarksTheSecondsInXorAndASecondGridErasesIt) {
    struct Grille {
        int32_t duration;
        int seconds;
        std::vector<int> lines;
        std::vector<int> ticks;
    };
    std::vector<int> minutes;
    for (int t = 60; t < 600; t += 60) {
        minutes.push_back(t);
    }
    const Grille cases[] = {{45000, 45, {20, 40}, {5, 10, 15, 25, 30, 35, 45}},
                            {601000, 601, {600}, minutes},
                            {999, 0, {}, {}}};
    const int width = picture->ScaleWidth();
    const int hauteur = picture->ScaleHeight();
    for (const Grille& c : cases) {
        SCOPED_TRACE(c.duration);
        picture->Cls();
        const QImage empty = image();
        main->EnergieAfficheQuadrillage(picture, 10, c.duration);
        const QImage im = image();
        auto column = [&](int t) {
            return static_cast<int>(common::roundHalfEven(double(t) / c.seconds * width));
        };
        // A mark at the full duration falls just right of the last column.
        int expected = 0;
        for (const auto* marks : {&c.lines, &c.ticks}) {
            for (int t : *marks) {
                expected += column(t) < width ? 1 : 0;
            }
        }
        int marquees = 0;
        for (int x = 0; x < width; ++x) {
            marquees += traces(im, x) > 0 ? 1 : 0;
        }
        EXPECT_EQ(marquees, expected);
        for (int t : c.lines) {
            SCOPED_TRACE(t);
            EXPECT_GT(traces(im, column(t), hauteur / 4, 3 * hauteur / 4), hauteur / 8);
            EXPECT_EQ(im.pixel(column(t), 0), 0xFFBFBF40);
        }
        for (int t : c.ticks) {
            SCOPED_TRACE(t);
            if (column(t) >= width) {
                continue;
            }
            EXPECT_EQ(traces(im, column(t), 5, hauteur - 6), 0);
            EXPECT_EQ(im.pixel(column(t), 0), 0xFFBFBF40);
            EXPECT_GT(traces(im, column(t), hauteur - 5, hauteur - 1), 0);
        }
        main->EnergieAfficheQuadrillage(picture, 10, c.duration);
        EXPECT_EQ(image(), empty);
    }

    // Above 32767 s the seconds overflow: an error entry and no grid.
    picture->Cls();
    const QImage empty = image();
    clearLog();
    main->EnergieAfficheQuadrillage(picture, 10, 32768000);
    EXPECT_EQ(errors(u"Err:6 ("_s), 1);
    EXPECT_EQ(image(), empty);
    // Without levels there is no grid.
    main->EnergieAfficheQuadrillage(picture, 0, 45000);
    EXPECT_EQ(image(), empty);
}

TEST_F(WaveformTest, AnImageThatCannotBeMadeIsLoggedOnceInAHundred) {
    platform::controls::PictureBox::setImagesFailForTests(true);
    clearLog();
    for (int i = 0; i < 250; ++i) {
        display(levelBytes({}, 20, 38));
        ASSERT_TRUE(picture->AutoRedraw());
    }
    EXPECT_EQ(errors(u"Err:480 ("_s), 3);
    EXPECT_EQ(main->failedImageCount, 50);
    platform::controls::PictureBox::setImagesFailForTests(false);
    display(levelBytes({}, 20, 38));
    EXPECT_EQ(image().pixel(1, 52), kWave);
}

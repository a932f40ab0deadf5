/*
 * Checks the conversions from HSB to a packed colour and from a packed colour to HSB, CMYK and
 * Lab. Tables of edge cases fix exact or near results, while the HSB conversions are also compared
 * with Python's colorsys, run as a child process that prints its reference numbers one per line.
 * Those numbers are consumed strictly in the order the script prints them, so the loops in C++ and
 * in the script must nest alike. The last test covers the translation of system colours that the
 * converters apply to their input.
 */
#include <QApplication>
#include <QPalette>
#include <QProcess>
#include <QStringList>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "colourpicker/colour_models.h"
#include "log_capture.h"
#include "picker_checks.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;
using namespace colourpicker;
using platform::controls::RGB;

namespace {

using pickertest::Rgb3;

Rgb3 split(int32_t colour) {
    // Red sits in the lowest byte, so 0x0080FF gives {255, 128, 0}. Bits above the 24 colour bits
    // are dropped.
    return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
}

// Numbers printed one per line by a short script of Debian's Python.
std::vector<double> python(const QString& script) {
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {u"-c"_s, script});
    // These are EXPECT checks because an ASSERT can only be used in a function returning void.
    // After a failure the function still returns what it read, and the callers stop on the wrong
    // count.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<double> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        // The output ends in a newline, so the split leaves an empty last piece, which would
        // otherwise be counted as a 0.
        if (!line.trimmed().isEmpty()) {
            out.push_back(line.toDouble());
        }
    }
    return out;
}

} // namespace

TEST(ColourModelsHsbToRgb, EdgeCases) {
    struct Case {
        double h, s, b;
        Rgb3 out;
    };
    // Channels are rounded with halves going to the even neighbour: a grey of brightness 70 is
    // 178.5 and gives 178, while 50 is 127.5 and gives 128. Hues run from 0 up to but not
    // including 360; outside that range the result is black.
    const Case kCases[] = {
        {0, 100, 100, {255, 0, 0}},    {30, 100, 100, {255, 128, 0}},
        {90, 100, 100, {128, 255, 0}}, {120, 50, 80, {102, 204, 102}},
        {359, 100, 100, {255, 0, 4}},  {200, 0, 70, {178, 178, 178}},
        {17, 0, 50, {128, 128, 128}},  {360, 100, 100, {0, 0, 0}},
        {-1, 100, 100, {0, 0, 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.h << ", " << c.s << ", " << c.b);
        const Rgb3 got = split(PvHSBToRGB({c.h, c.s, c.b}));
        EXPECT_EQ(got.r, c.out.r);
        EXPECT_EQ(got.g, c.out.g);
        EXPECT_EQ(got.b, c.out.b);
    }
}

TEST(ColourModelsHsbToRgb, OverflowingGreyIsLoggedAndGivesBlack) {
    testsupport::LogCapture log;
    // Brightness 150 asks for a grey of 382.5, which no channel byte can hold.
    EXPECT_EQ(PvHSBToRGB({0, 100, 150}), 0);
    int entries = 0;
    for (const QString& text : log.texts()) {
        entries += text.contains(u"FrmColorPicker:PvHSBToRGB"_s) ? 1 : 0;
    }
    EXPECT_EQ(entries, 1) << log.texts().join(u'\n').toStdString();
}

TEST(ColourModelsHsbToRgb, MatchesPythonColorsys) {
    const std::vector<double> ref =
        python(u"import colorsys\n"
               "for h in range(360):\n"
               " for s in (0,25,50,75,100):\n"
               "  for b in (0,25,50,75,100):\n"
               "   for v in colorsys.hsv_to_rgb(h/360,s/100,b/100): print(repr(v*255))\n"_s);
    // 360 hues by 5 saturations by 5 brightnesses by 3 channels. A failed or shortened script run
    // stops here, before the loops index past the end.
    ASSERT_EQ(ref.size(), 27000u);
    std::size_t k = 0;
    int halves = 0;
    for (int h = 0; h < 360; ++h) {
        for (int s : {0, 25, 50, 75, 100}) {
            for (int b : {0, 25, 50, 75, 100}) {
                const Rgb3 got = split(PvHSBToRGB({double(h), double(s), double(b)}));
                for (int v : {got.r, got.g, got.b}) {
                    const double expected = ref[k++];
                    ASSERT_LE(std::abs(v - expected), 0.5 + 1e-9) << h << " " << s << " " << b;
                    const double fraction = expected - std::floor(expected);
                    // Exact halves are held only to the distance check above, since lround moves
                    // 178.5 away from zero to 179 while the conversion gives 178. The small margin
                    // catches halves that floating point has shifted slightly.
                    if (std::abs(fraction - 0.5) < 1e-6) {
                        ++halves;
                    } else {
                        ASSERT_EQ(v, std::lround(expected)) << h << " " << s << " " << b;
                    }
                }
            }
        }
    }
    // Makes sure the grid really reached the rounding ties.
    EXPECT_GT(halves, 0);
}

TEST(ColourModelsRgbToHsb, EdgeCases) {
    struct Case {
        Rgb3 in;
        double h, s, b;
    };
    // For {200, 100, 50} the hue is 60 * 50 / 150 = 20, the saturation 150 / 200 = 75 % and the
    // brightness 200 / 255 = 78.4314 %. Greys and black, whose hue is undefined, must report 0.
    const Case kCases[] = {
        {{255, 0, 0}, 0, 100, 100},
        {{255, 255, 0}, 60, 100, 100},
        {{0, 255, 255}, 180, 100, 100},
        {{255, 0, 255}, 300, 100, 100},
        {{255, 0, 128}, 329.8824, 100, 100},
        {{255, 0, 1}, 359.7647, 100, 100},
        {{200, 100, 50}, 20, 75, 78.4314},
        {{128, 128, 128}, 0, 0, 50.1961},
        {{0, 0, 0}, 0, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.in.r << ", " << c.in.g << ", " << c.in.b);
        const THsb got = PvRGBToHSB(RGB(c.in.r, c.in.g, c.in.b));
        EXPECT_NEAR(got.H, c.h, 5e-5);
        EXPECT_NEAR(got.S, c.s, 5e-5);
        EXPECT_NEAR(got.B, c.b, 5e-5);
    }
}

TEST(ColourModelsRgbToHsb, MatchesPythonColorsysOnRandomColours) {
    const std::vector<double> ref =
        python(u"import colorsys, random\n"
               "rng=random.Random(38)\n"
               "for _ in range(10000):\n"
               " r,g,b=(rng.randrange(256) for _ in range(3))\n"
               " h,s,v=colorsys.rgb_to_hsv(r/255,g/255,b/255)\n"
               " print(r);print(g);print(b);print(repr(h*360));print(repr(s*100));"
               "print(repr(v*100))\n"_s);
    // Six numbers per colour for 10000 colours: the three channels, then hue, saturation and
    // brightness. The fixed seed keeps a failure repeatable.
    ASSERT_EQ(ref.size(), 60000u);
    for (std::size_t k = 0; k < ref.size(); k += 6) {
        const auto r = int(ref[k]), g = int(ref[k + 1]), b = int(ref[k + 2]);
        SCOPED_TRACE(testing::Message() << r << ", " << g << ", " << b);
        const THsb got = PvRGBToHSB(RGB(r, g, b));
        ASSERT_NEAR(got.H, ref[k + 3], 1e-9);
        ASSERT_NEAR(got.S, ref[k + 4], 1e-9);
        ASSERT_NEAR(got.B, ref[k + 5], 1e-9);
    }
}

TEST(ColourModelsRgbToCmyk, EdgeCases) {
    struct Case {
        Rgb3 in;
        int c, m, y, k;
    };
    // The percentages of ink are cut to whole numbers before black is taken out. For {200, 100,
    // 50} they are 21, 60 and 80, black is the smallest, 21, and the rest is 0, 39 and 59.
    // Subtracting first would give 58 for yellow.
    const Case kCases[] = {
        {{200, 100, 50}, 0, 39, 59, 21}, {{1, 2, 3}, 1, 1, 0, 98},
        {{128, 128, 128}, 0, 0, 0, 49},  {{0, 0, 0}, 0, 0, 0, 100},
        {{255, 255, 255}, 0, 0, 0, 0},   {{255, 0, 0}, 0, 100, 100, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.in.r << ", " << c.in.g << ", " << c.in.b);
        const TCmyk got = PvRGBToCMYK(RGB(c.in.r, c.in.g, c.in.b));
        EXPECT_EQ(got.C, c.c);
        EXPECT_EQ(got.M, c.m);
        EXPECT_EQ(got.Y, c.y);
        EXPECT_EQ(got.K, c.k);
    }
    EXPECT_EQ(PvMin(3, 3), 3);
    EXPECT_EQ(PvMin(2, 5), 2);
}

// The colours appear twice: with tight tolerances to hold the conversion's own results, and
// against the rounded standard figures with a tolerance of 0.01.
TEST(ColourModelsRgbToLab, EdgeCasesAndHalfTheStandardScale) {
    struct Case {
        const char* name;
        Rgb3 in;
        double l, a, b, tolerance;
    };
    // The standard sRGB/D65 values of the primaries and secondaries, a* and b* halved.
    const Case kCases[] = {
        {"white", {255, 255, 255}, 100, 0, 0, 1e-9},
        {"black", {0, 0, 0}, 0, 0, 0, 1e-9},
        {"red", {255, 0, 0}, 53.2406, 40.0471, 33.6008, 5e-5},
        {"green", {0, 255, 0}, 87.7351, -43.0906, 41.5887, 5e-5},
        {"blue", {0, 0, 255}, 32.2957, 39.5935, -53.9309, 5e-5},
        {"standard red", {255, 0, 0}, 53.24, 80.09 / 2, 67.20 / 2, 0.01},
        {"standard green", {0, 255, 0}, 87.73, -86.18 / 2, 83.18 / 2, 0.01},
        {"standard blue", {0, 0, 255}, 32.30, 79.19 / 2, -107.86 / 2, 0.01},
        {"standard yellow", {255, 255, 0}, 97.14, -21.55 / 2, 94.48 / 2, 0.01},
        {"standard cyan", {0, 255, 255}, 91.11, -48.09 / 2, -14.13 / 2, 0.01},
        {"standard magenta", {255, 0, 255}, 60.32, 98.23 / 2, -60.82 / 2, 0.01},
        // Below the threshold the linear rule holds, on the dialog's own curve.
        {"dark grey", {20, 20, 20}, 3.1560, 0, 0, 5e-5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const TLab got = PvXYZToLAB(PvRGBToXYZ(RGB(c.in.r, c.in.g, c.in.b)));
        EXPECT_NEAR(got.L, c.l, c.tolerance);
        EXPECT_NEAR(got.a, c.a, std::max(c.tolerance, 1e-9));
        EXPECT_NEAR(got.b, c.b, std::max(c.tolerance, 1e-9));
    }
    const TXyz white = PvRGBToXYZ(RGB(255, 255, 255));
    EXPECT_NEAR(white.X, 0.950456, 1e-12);
    EXPECT_NEAR(white.Z, 1.088754, 1e-12);
    // This luminance is below the Lab threshold of about 0.008856, so the lightness is 903.3 *
    // 0.003494 = 3.156, as the dark grey case expects.
    EXPECT_NEAR(PvRGBToXYZ(RGB(20, 20, 20)).Y, 0.003494, 5e-7);
}

TEST(ColourModelsTranslation, SystemColoursAndUntranslatableValues) {
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    const int32_t faceValue = RGB(face.red(), face.green(), face.blue());
    EXPECT_EQ(translateColour(0xFF00FF), 0xFF00FF);
    EXPECT_EQ(translateColour(platform::controls::kButtonFace), faceValue);
    EXPECT_EQ(translateColour(-1), std::nullopt);
    // The high bit marks a system colour, but this index has no colour to give. The next value has
    // a bit above the 24 colour bits without being a system colour.
    EXPECT_EQ(translateColour(static_cast<int32_t>(0x80000040u)), std::nullopt);
    EXPECT_EQ(translateColour(0x01000005), std::nullopt);

    // The converters translate their argument first, so the system code and the colour it stands
    // for must give equal results.
    const TCmyk faceCmyk = PvRGBToCMYK(platform::controls::kButtonFace);
    const TCmyk plainCmyk = PvRGBToCMYK(faceValue);
    EXPECT_EQ(faceCmyk.K, plainCmyk.K);
    EXPECT_EQ(faceCmyk.C, plainCmyk.C);
    const THsb faceHsb = PvRGBToHSB(platform::controls::kButtonFace);
    EXPECT_DOUBLE_EQ(faceHsb.B, PvRGBToHSB(faceValue).B);
    // What cannot be translated is black.
    EXPECT_EQ(PvRGBToCMYK(-1).K, 100);
    EXPECT_EQ(PvRGBToHSB(static_cast<int32_t>(0x80000040u)).B, 0);
}

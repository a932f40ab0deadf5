/*
 * Checks the colour picker's gradient pictures pixel by pixel, along with the small numeric
 * helpers they rest on. Tests build a PickerState through dialogState, hand it to plain or Accel
 * renderers, and read colours back through pixel, which counts rows from the bottom. Faults are
 * observed through a LogCapture that must exist before the call it watches, because the renderers
 * log an error and still return a Picture. The HSB fields are also compared with an independent
 * reference by piping raw bytes to a Python process.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "colourpicker/gradient_accel.h"
#include "colourpicker/gradient_renderers.h"
#include "colourpicker/picker_state.h"
#include "log_capture.h"
#include "picker_checks.h"

using namespace Qt::StringLiterals;
using namespace colourpicker;

namespace {

using pickertest::Rgb3;

// The pixel x from the left and y from the bottom, as the renderers count.
Rgb3 pixel(const Picture& picture, int x, int y) {
    // QImage stores its top row first, so y is flipped: in a picture 302 high, y = 0 reads image
    // row 301 and y = 301 reads row 0. x and y must lie inside the image.
    const QRgb p = picture.image.pixel(x, picture.image.height() - 1 - y);
    return {qRed(p), qGreen(p), qBlue(p)};
}

// The dialog's state after its first resize.
PickerState dialogState(bool webSafe = false) {
    PickerState s;
    // The web-safe table is filled even when webSafe is false, so a test that turns the mode on
    // has its levels ready.
    fillWebSafeTable(s);
    s.PvLRectWidth = 300;
    s.PvLRectHeight = 302;
    s.PvLBarHeight = 302;
    // Six hue sectors of 50 columns make up the field width of 300. The Python script further down
    // repeats this 50, and several loops repeat 300 and 302, so these sizes must change together.
    s.PvLSectorWidth = 50;
    s.PvBWebSafe = webSafe;
    return s;
}

// The eight renderers with arguments of one colour (hue 37, saturation 60, brightness 80;
// red 128), each under its name.
struct Rendering {
    const char* name;
    // Takes the state at call time, so one list serves the normal, the web-safe and the zero-sized
    // dialog.
    std::function<Picture(const PickerState&)> render;
};

const std::vector<Rendering>& allRenderers() {
    // Built once and shared by the tests that loop over it. The lambdas capture nothing and depend
    // on the state passed in, so no test can leave anything behind in the list.
    static const std::vector<Rendering> renderers{
        {"bar_hue", [](const PickerState& s) { return PvCreateBarHue(s); }},
        {"bar_saturation", [](const PickerState& s) { return PvCreateBarSaturation(s, 37, 80); }},
        {"bar_brightness", [](const PickerState& s) { return PvCreateBarBrightness(s, 37, 60); }},
        {"bar_red", [](const PickerState& s) { return PvCreateBarRGB(s, 0); }},
        {"field_hue",
         [](const PickerState& s) {
             return PvCreateRectHue(s, {37, 100, 100});
         }},
        {"field_saturation", [](const PickerState& s) { return PvCreateRectSaturation(s, 60); }},
        {"field_brightness", [](const PickerState& s) { return PvCreateRectBrightness(s, 80); }},
        {"field_red", [](const PickerState& s) { return PvCreateRectRGB(s, 128, 0); }},
    };
    return renderers;
}

using pickertest::entriesOf;

} // namespace

TEST(PickerState, StartsEmpty) {
    const PickerState s;
    EXPECT_FALSE(s.PvBResult || s.PvBWebSafe || s.PvBBarDown || s.PvBRectDown || s.PvBUpdating);
    EXPECT_EQ(s.PvLRectWidth, 0);
    EXPECT_EQ(s.PvLRectHeight, 0);
    EXPECT_EQ(s.PvLBarHeight, 0);
    EXPECT_EQ(s.PvLSectorWidth, 0);
    EXPECT_EQ(s.PvLColor, 0);
    // The last entry of a filled table is 255, so a 0 here shows that the table has not been
    // filled yet.
    EXPECT_EQ(s.PvAWebSafe[255], 0);
    EXPECT_TRUE(PvIsEqualHsb(s.PvTHsb, PvInitHsb(0, 0, 0)));
    EXPECT_TRUE(s.PvPicArrow.isNothing());
}

TEST(PickerState, WebSafeTable) {
    PickerState s;
    fillWebSafeTable(s);
    // The pairs sit on both sides of each switch between neighbouring multiples of 51. Levels go
    // to the nearest one: 25 is 25 from 0 and 26 from 51, so it drops to 0, while 26 is nearer to
    // 51. As 51 is odd, no whole level lies exactly halfway.
    const std::pair<int, int> kCases[] = {{0, 0},     {25, 0},    {26, 51},   {76, 51},
                                          {77, 102},  {127, 102}, {128, 153}, {178, 153},
                                          {179, 204}, {229, 204}, {230, 255}, {255, 255}};
    for (const auto& [level, snapped] : kCases) {
        EXPECT_EQ(s.PvAWebSafe[static_cast<size_t>(level)], snapped) << level;
    }
}

TEST(PickerState, LimitAndExactComparison) {
    const struct {
        double value, expected;
    } kCases[] = {{-5, 0}, {400, 359}, {12.5, 12.5}, {0, 0}, {359, 359}};
    // Values outside 0 to 359 are clamped to the nearer end, not wrapped round: 400 becomes 359,
    // not 40. Fractions inside the range pass unchanged.
    for (const auto& c : kCases) {
        EXPECT_EQ(PvLimit(c.value, 0, 359), c.expected) << c.value;
    }
    const THsb a = PvInitHsb(120, 50, 75);
    EXPECT_EQ(a.H, 120);
    EXPECT_EQ(a.S, 50);
    EXPECT_EQ(a.B, 75);
    EXPECT_TRUE(PvIsEqualHsb(a, PvInitHsb(120, 50, 75)));
    // nextafter gives the closest double above 50, so this fails as soon as the comparison gains a
    // tolerance.
    EXPECT_FALSE(PvIsEqualHsb(a, PvInitHsb(120, std::nextafter(50.0, 51.0), 75)));
    EXPECT_FALSE(PvIsEqualHsb(a, PvInitHsb(120, 50, 74)));
}

TEST(GradientRenderers, SmallRoutines) {
    // Row lengths go up to the next multiple of 4 and stay put if they are one already. Three
    // bytes a pixel give 48 for a 16-pixel bar and 900 for a 300-pixel field, so neither needs
    // padding.
    const std::pair<int32_t, int32_t> kPad[] = {{0, 0},   {1, 4},   {4, 4},
                                                {48, 48}, {49, 52}, {900, 900}};
    for (const auto& [n, padded] : kPad) {
        EXPECT_EQ(PvPadScanline(n), padded) << n;
    }
    // Short values are filled with leading zeros, and long ones keep their lowest digits: 511 is
    // 1FF in hexadecimal, and two digits leave FF.
    const struct {
        int32_t value, digits;
        QString text;
    } kHex[] = {{255, 2, u"FF"_s}, {10, 6, u"00000A"_s}, {511, 2, u"FF"_s}, {0, 2, u"00"_s}};
    for (const auto& c : kHex) {
        EXPECT_EQ(PvHex(c.value, c.digits), c.text) << c.value;
    }
    EXPECT_FALSE(PvCheckDimensions(Picture{}, 300, 302));
    // Width and Height are not in pixels: 7938 for 300 pixels and 7990 for 302 are both about
    // 26.46 units a pixel. The image is left empty, so the check must work from these two fields,
    // and one pixel of difference is enough to fail it.
    Picture sized{.kind = PictureKind::Bitmap, .image = {}, .Width = 7938, .Height = 7990};
    EXPECT_TRUE(PvCheckDimensions(sized, 300, 302));
    EXPECT_FALSE(PvCheckDimensions(sized, 299, 302));
    PickerState empty;
    EXPECT_FALSE(PvCheckDimensions(PvCreateRectSaturation(empty, 50), 300, 302));
}

TEST(GradientRenderers, Bars) {
    const PickerState s = dialogState();
    const Picture hue = PvCreateBarHue(s);
    ASSERT_EQ(hue.image.size(), QSize(16, 302));
    EXPECT_EQ(pixel(hue, 0, 0), (Rgb3{255, 0, 0}));
    EXPECT_EQ(pixel(hue, 15, 0), (Rgb3{255, 0, 0}));
    // Hue runs upwards from pure red but stops just short of the full circle, so the top row still
    // has a blue of 4 instead of repeating the bottom row.
    EXPECT_EQ(pixel(hue, 7, 301), (Rgb3{255, 0, 4}));

    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        const Picture bar = PvCreateBarRGB(s, channel);
        for (int y = 0; y < 302; ++y) {
            // Whole-number division over 301 steps, since 302 rows have 301 gaps: row 0 gives 0,
            // row 150 gives 38250 / 301 = 127, and row 301 gives exactly 255.
            const int level = y * 255 / 301;
            const Rgb3 expected{channel == 0 ? level : 0, channel == 1 ? level : 0,
                                channel == 2 ? level : 0};
            ASSERT_EQ(pixel(bar, 0, y), expected) << y;
            // Columns 0 and 15 are the two edges of the 16-pixel bar, so a row that is not filled
            // across its full width shows up here.
            ASSERT_EQ(pixel(bar, 15, y), expected) << y;
        }
    }
    const Picture saturation = PvCreateBarSaturation(s, 0, 100);
    EXPECT_EQ(pixel(saturation, 3, 0), (Rgb3{255, 255, 255}));
    EXPECT_EQ(pixel(saturation, 3, 301), (Rgb3{255, 0, 0}));
    const Picture brightness = PvCreateBarBrightness(s, 120, 100);
    EXPECT_EQ(pixel(brightness, 3, 0), (Rgb3{0, 0, 0}));
    EXPECT_EQ(pixel(brightness, 3, 301), (Rgb3{0, 255, 0}));
}

TEST(GradientRenderers, HueRunningFields) {
    const PickerState s = dialogState();
    const Picture full = PvCreateRectBrightness(s, 100);
    ASSERT_EQ(full.image.size(), QSize(300, 302));
    // Saturation is 0 in the bottom row, so hue has no effect there and full brightness gives
    // white in every column.
    for (int x = 0; x < 300; ++x) {
        ASSERT_EQ(pixel(full, x, 0), (Rgb3{255, 255, 255})) << x;
    }
    // Odd sectors run backwards, so pure colours appear twice at a sector border: column 99 ends
    // sector 1 and column 100 starts sector 2, and both are pure green. The last column, 299,
    // comes back to the red of column 0.
    const std::pair<int, Rgb3> kTop[] = {{0, {255, 0, 0}},   {299, {255, 0, 0}},
                                         {99, {0, 255, 0}},  {100, {0, 255, 0}},
                                         {199, {0, 0, 255}}, {200, {0, 0, 255}}};
    for (const auto& [x, colour] : kTop) {
        EXPECT_EQ(pixel(full, x, 301), colour) << x;
    }
    const Picture dark = PvCreateRectBrightness(s, 0);
    const Picture grey = PvCreateRectSaturation(s, 0);
    for (int y = 0; y < 302; ++y) {
        // 2040 is 255 times 8, so the level is worked out in eighths and then cut down. Row 150
        // gives 306000 / 301 = 1016, and 1016 / 8 = 127.
        const int level = (y * 2040 / 301) / 8;
        for (int x = 0; x < 300; ++x) {
            ASSERT_EQ(pixel(dark, x, y), (Rgb3{0, 0, 0})) << x << ", " << y;
            ASSERT_EQ(pixel(grey, x, y), (Rgb3{level, level, level})) << x << ", " << y;
        }
    }
}

TEST(GradientRenderers, HueAndRgbFields) {
    const PickerState s = dialogState();
    // In a hue field, saturation grows with x and brightness with y. The bottom row is therefore
    // black whatever the saturation, the top left corner white and the top right corner the pure
    // hue.
    const Picture hue = PvCreateRectHue(s, {0, 100, 100});
    for (int x = 0; x < 300; ++x) {
        ASSERT_EQ(pixel(hue, x, 0), (Rgb3{0, 0, 0})) << x;
    }
    EXPECT_EQ(pixel(hue, 0, 301), (Rgb3{255, 255, 255}));
    EXPECT_EQ(pixel(hue, 299, 301), (Rgb3{255, 0, 0}));
    // For hue 0 the red channel carries the brightness alone, so halfway along the top row it is
    // still 255 while green and blue are falling.
    EXPECT_EQ(pixel(hue, 150, 301).r, 255);

    // The last argument picks the channel held at the given level; the other two run along x and y
    // in red, green, blue order. With green held, red follows x; with blue held, green follows y.
    // The corners tell a swapped pair of axes apart.
    const Picture rgb = PvCreateRectRGB(s, 128, 0);
    EXPECT_EQ(pixel(rgb, 0, 0), (Rgb3{128, 0, 0}));
    EXPECT_EQ(pixel(rgb, 299, 301), (Rgb3{128, 255, 255}));
    const Picture green = PvCreateRectRGB(s, 7, 1);
    EXPECT_EQ(pixel(green, 299, 0), (Rgb3{255, 7, 0}));
    const Picture blue = PvCreateRectRGB(s, 9, 2);
    EXPECT_EQ(pixel(blue, 0, 301), (Rgb3{0, 255, 9}));
}

TEST(GradientRenderers, WebSafeModeWritesOnlyTheSixLevels) {
    const PickerState s = dialogState(true);
    // The six web-safe levels 0, 51, 102, 153, 204 and 255 are exactly the multiples of 51 in a
    // byte.
    const auto webSafe = [](int level) { return level % 51 == 0; };
    for (const Rendering& r : allRenderers()) {
        SCOPED_TRACE(r.name);
        const Picture p = r.render(s);
        // A null image has height 0, so the loops below would pass without looking at a single
        // pixel.
        ASSERT_FALSE(p.image.isNull());
        for (int y = 0; y < p.image.height(); ++y) {
            for (int x = 0; x < p.image.width(); ++x) {
                const QRgb c = p.image.pixel(x, y);
                ASSERT_TRUE(webSafe(qRed(c)) && webSafe(qGreen(c)) && webSafe(qBlue(c)))
                    << x << ", " << y;
            }
        }
    }
}

TEST(GradientRenderers, ZeroSizesGiveEmptyPictures) {
    const PickerState s; // before the dialog's first resize
    testsupport::LogCapture log;
    for (const Rendering& r : allRenderers()) {
        SCOPED_TRACE(r.name);
        const Picture p = r.render(s);
        // An empty picture differs from no picture: the object exists, so isNothing is false, but
        // its image is null and it matches no dimensions. Callers that test only isNothing would
        // take it for a drawn one.
        EXPECT_FALSE(p.isNothing());
        EXPECT_TRUE(p.image.isNull());
        EXPECT_FALSE(PvCheckDimensions(p, 300, 302));
    }
    // A size of 0 must be handled before any arithmetic that could fail, since an error entry in
    // the log fails the test.
    EXPECT_FALSE(log.errorLogged()) << log.texts().join(u'\n').toStdString();
}

TEST(GradientRenderers, SizeOneReportsTheDivisionOnceAndGivesBlack) {
    PickerState s = dialogState();
    // With one row, the height minus 1 that serves as divisor is 0. The width stays 300, so the
    // fault comes from the rows alone.
    s.PvLRectHeight = 1;
    s.PvLBarHeight = 1;
    const struct {
        const char* name;
        const char* procedure;
        std::function<Picture(const PickerState&)> render;
        // How many log entries the procedure must leave. It is 1 where the division fails, not one
        // per column or pixel, and 0 for the hue field, which does not divide by the row count
        // less one.
        int entries;
    } kCases[] = {
        {"hue bar", "PvCreateBarHue", [](const PickerState& st) { return PvCreateBarHue(st); }, 1},
        {"red bar", "PvCreateBarRGB", [](const PickerState& st) { return PvCreateBarRGB(st, 0); },
         1},
        {"saturation field", "PvCreateRectSaturation",
         [](const PickerState& st) { return PvCreateRectSaturation(st, 100); }, 1},
        {"red field", "PvCreateRectRGB",
         [](const PickerState& st) { return PvCreateRectRGB(st, 200, 0); }, 1},
        {"hue field: no division", "PvCreateRectHue",
         [](const PickerState& st) {
             return PvCreateRectHue(st, {0, 100, 100});
         },
         0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps its count apart from the entries of the case before.
        testsupport::LogCapture log;
        const Picture p = c.render(s);
        EXPECT_EQ(entriesOf(log, u"FrmColorPicker:"_s + QString::fromLatin1(c.procedure)),
                  c.entries);
        ASSERT_EQ(p.image.height(), 1);
        for (int x = 0; x < p.image.width(); ++x) {
            // Black is expected even for the red field at level 200, so the held channel is not
            // written either once the division has failed. The hue field is black for another
            // reason: its single row is the bottom one, where brightness is 0.
            ASSERT_EQ(pixel(p, x, 0), (Rgb3{0, 0, 0})) << x;
        }
    }
}

TEST(GradientRenderers, CallCounters) {
    const PickerState s = dialogState();
    // Has to exist before the calls it counts. The lookups read current values, which is why the
    // same object shows 0 after the reset below.
    RendererCallCount calls;
    PvCreateBarHue(s);
    PvCreateRectRGB(s, 1, 2);
    PvCreateRectRGB(s, 1, 2);
    EXPECT_EQ(calls[Renderer::BarHue], 1);
    EXPECT_EQ(calls[Renderer::RectRGB], 2);
    EXPECT_EQ(calls[Renderer::RectHue], 0);
    resetRendererCalls();
    EXPECT_EQ(calls[Renderer::RectRGB], 0);
}

// Every pixel of the HSB fields lies within 1.5 levels of the colour it stands for, by Debian's
// Python colorsys.
TEST(GradientRenderers, HsbFieldsMatchPythonColorsys) {
    const PickerState s = dialogState();
    QByteArray input;
    const auto add = [&input](const QByteArray& header, const Picture& p) {
        // A field is sent as a line "kind value" followed by 300 x 302 x 3 = 271800 raw bytes. The
        // script advances by exactly that many, so a pixel byte equal to a newline does no harm.
        input += header + '\n';
        for (int y = 301; y >= 0; --y) { // bottom row first
            // Reading a scan line as QRgb needs an image with 32 bits a pixel.
            const QRgb* row = reinterpret_cast<const QRgb*>(p.image.constScanLine(y));
            for (int x = 0; x < 300; ++x) {
                input += static_cast<char>(qRed(row[x]));
                input += static_cast<char>(qGreen(row[x]));
                input += static_cast<char>(qBlue(row[x]));
            }
        }
    };
    for (const double h : {0.0, 37.0, 200.0, 359.0}) {
        add("hue " + QByteArray::number(h), PvCreateRectHue(s, {h, 100, 100}));
    }
    for (const double b : {100.0, 50.0}) {
        add("brightness " + QByteArray::number(b), PvCreateRectBrightness(s, b));
    }
    for (const double sat : {100.0, 50.0, 0.0}) {
        add("saturation " + QByteArray::number(sat), PvCreateRectSaturation(s, sat));
    }
    // The script repeats the renderers' hue steps, 256 to a sector, so that the coarse steps
    // themselves do not count as error. Column 75 is in sector 1 with k = 50 - 1 - 25 = 24 and f =
    // 24 * 256 // 50 = 122, giving a hue of 60 * (2 - 122 / 256), about 91.4 degrees. Taking the
    // hue modulo 1.0 brings the last column's 360 degrees back to 0.
    const QString script = uR"(import colorsys, sys
data = sys.stdin.buffer.read()
pos = 0
worst = 0.0
fields = 0
w = 50
while pos < len(data):
    end = data.index(b'\n', pos)
    kind, value = data[pos:end].decode().split()
    value = float(value)
    pos = end + 1
    fields += 1
    for y in range(302):
        for x in range(300):
            if kind == 'hue':
                hue, sat, val = value / 360, x / 299, y / 301
            else:
                sector = x // w
                within = x % w
                k = within if sector % 2 == 0 else w - 1 - within
                f = (k * 256) // w
                if sector % 2 == 0:
                    hue = 60 * (sector + f / 256) / 360
                else:
                    hue = 60 * (sector + 1 - f / 256) / 360
                if kind == 'brightness':
                    sat, val = y / 301, value / 100
                else:
                    sat, val = value / 100, y / 301
            ref = colorsys.hsv_to_rgb(hue % 1.0, sat, val)
            for c in range(3):
                worst = max(worst, abs(ref[c] * 255 - data[pos + c]))
            pos += 3
print(fields)
print(worst)
)"_s;
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, script});
    ASSERT_TRUE(python.waitForStarted(10000)) << "Debian's /usr/bin/python3 is needed";
    python.write(input);
    // The script reads its input up to the end, so without closing the channel it would wait until
    // the time limit below. Closing takes effect after the buffered bytes have gone out.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> out = python.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(out.size(), 2);
    // Four hue, two brightness and three saturation fields. Without this count, a script that got
    // no input would report a worst error of 0.0 and pass.
    EXPECT_EQ(out[0].toInt(), 9);
    EXPECT_LE(out[1].toDouble(), 1.5);
}

TEST(GradientRenderers, PicturesOfOneColourAreSavedAsPng) {
    const PickerState s = dialogState();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::pair<const char*, Picture> kPictures[] = {
        {"field_hue", PvCreateRectHue(s, {200, 100, 100})},
        {"field_saturation", PvCreateRectSaturation(s, 60)},
        {"field_brightness", PvCreateRectBrightness(s, 80)},
        {"field_red", PvCreateRectRGB(s, 51, 0)},
        {"field_green", PvCreateRectRGB(s, 102, 1)},
        {"field_blue", PvCreateRectRGB(s, 204, 2)},
        {"bar_hue", PvCreateBarHue(s)},
        {"bar_saturation", PvCreateBarSaturation(s, 200, 80)},
        {"bar_brightness", PvCreateBarBrightness(s, 200, 60)},
        {"bar_green", PvCreateBarRGB(s, 1)},
    };
    for (const auto& [name, picture] : kPictures) {
        const QString file = dir.filePath(QString::fromLatin1(name) + u".png"_s);
        ASSERT_TRUE(picture.image.save(file)) << name;
        // PNG is lossless, so the pixels must come back unchanged. A loaded file may use another
        // pixel format, and images of different formats do not compare equal, hence the conversion
        // first.
        EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB32), picture.image) << name;
    }
}

TEST(GradientAccel, DWord) {
    // Values from 32768 upwards keep their 16 bits and turn negative: 65025 - 65536 = -511.
    const std::pair<int32_t, int16_t> kCases[] = {
        {32767, 32767}, {32768, -32768}, {65280, -256}, {65025, -511}, {0, 0}, {-32768, -32768}};
    for (const auto& [value, expected] : kCases) {
        EXPECT_EQ(PvDWord(value), expected) << value;
    }
    testsupport::LogCapture log;
    // 98304 - 65536 is 32768, one more than a signed 16-bit number holds, and -32769 is one below
    // its lowest. Both give 0 and leave one log entry.
    EXPECT_EQ(PvDWord(98304), 0);
    EXPECT_EQ(PvDWord(-32769), 0);
    EXPECT_EQ(entriesOf(log, u"FrmColorPicker:PvDWord"_s), 2);
}

TEST(GradientAccel, BrightnessField) {
    const PickerState s = dialogState();
    const Picture full = PvCreateRectBrightnessAccel(s, 100);
    ASSERT_EQ(full.image.size(), QSize(300, 302));
    for (int x = 0; x < 300; ++x) {
        SCOPED_TRACE(x);
        const Rgb3 top = pixel(full, x, 301);
        // A fully saturated colour at full brightness has one channel at 255 and another at 0.
        // This holds at any hue, so the test needs no exact hue for each column.
        EXPECT_EQ(std::max({top.r, top.g, top.b}), 255);
        EXPECT_EQ(std::min({top.r, top.g, top.b}), 0);
        ASSERT_EQ(pixel(full, x, 0), (Rgb3{255, 255, 255}));
    }
    EXPECT_EQ(pixel(full, 0, 301), (Rgb3{255, 0, 0}));
    const Picture dark = PvCreateRectBrightnessAccel(s, 0);
    for (int y = 0; y < 302; ++y) {
        for (int x = 0; x < 300; ++x) {
            ASSERT_EQ(pixel(dark, x, y), (Rgb3{0, 0, 0})) << x << ", " << y;
        }
    }
}

TEST(GradientAccel, RgbField) {
    const PickerState s = dialogState();
    const Picture p = PvCreateRectRGBAccel(s, 255, 0);
    for (int y = 0; y < 302; ++y) {
        for (int x = 0; x < 300; ++x) {
            // The held level is multiplied by 255 and the high byte is what shows, so 255 comes
            // out as 254, unlike in PvCreateRectRGB, where the held level is exact. Blue ends at
            // 254 in the top row too, while green does reach 255 at the right edge.
            ASSERT_EQ(pixel(p, x, y).r, 254) << x << ", " << y; // 65025 is 0xFE01
        }
        EXPECT_EQ(pixel(p, 0, y).g, 0) << y;
        EXPECT_EQ(pixel(p, 299, y).g, 255) << y;
    }
    for (int x = 0; x < 300; ++x) {
        ASSERT_EQ(pixel(p, x, 301).b, 254) << x;
        ASSERT_EQ(pixel(p, x, 0).b, 0) << x;
    }
}

TEST(GradientAccel, HueAndSaturationFieldsAndWebSafeChangesNothing) {
    const PickerState plain = dialogState(false);
    const PickerState snapped = dialogState(true);
    // Saturation and brightness are passed as 0, yet the top right corner is pure red: the field
    // depends on the hue alone.
    const Picture hue = PvCreateRectHueAccel(plain, {0, 0, 0});
    EXPECT_EQ(pixel(hue, 0, 301), (Rgb3{255, 255, 255}));
    EXPECT_EQ(pixel(hue, 299, 301), (Rgb3{255, 0, 0}));
    EXPECT_EQ(pixel(hue, 150, 0), (Rgb3{0, 0, 0}));
    const Picture saturation = PvCreateRectSaturationAccel(plain, 0);
    EXPECT_EQ(pixel(saturation, 120, 301), (Rgb3{255, 255, 255}));
    EXPECT_EQ(pixel(saturation, 120, 0), (Rgb3{0, 0, 0}));

    const std::function<Picture(const PickerState&)> kVariants[] = {
        [](const PickerState& st) { return PvCreateRectBrightnessAccel(st, 70); },
        [](const PickerState& st) { return PvCreateRectSaturationAccel(st, 70); },
        [](const PickerState& st) {
            return PvCreateRectHueAccel(st, {37, 0, 0});
        },
        [](const PickerState& st) { return PvCreateRectRGBAccel(st, 100, 1); },
    };
    for (const auto& variant : kVariants) {
        // The plain renderers snap their levels in web-safe mode; these ignore the flag, so both
        // states must give identical images.
        EXPECT_EQ(variant(plain).image, variant(snapped).image);
    }
}

namespace {

constexpr int32_t kLongMax = std::numeric_limits<int32_t>::max();

int overflowsOf(const testsupport::LogCapture& log, const QString& procedure) {
    int n = 0;
    for (const QString& t : log.texts()) {
        // An entry counts if it holds both the procedure name and error number 6. The bracket
        // after the 6 keeps out longer numbers that begin with it. The name is matched as plain
        // text, so a longer name starting the same way counts as well.
        n += t.contains(procedure) && t.contains(u"Err:6 ("_s) ? 1 : 0;
    }
    return n;
}

// Whether every pixel of a picture is black.
bool allBlack(const Picture& p) {
    for (int y = 0; y < p.image.height(); ++y) {
        for (int x = 0; x < p.image.width(); ++x) {
            // The mask drops the alpha byte, which is set in opaque pixels and would make black
            // look non-zero. An image without pixels counts as black, so check the size first.
            if ((p.image.pixel(x, y) & 0xFFFFFFu) != 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(GradientRenderers, LongProductsThatOverflowRaiseError6) {
    const PickerState dialog = dialogState();
    PickerState wide = dialogState();
    // 1000000000 x 3 is 3000000000, above the largest Long of 2147483647.
    wide.PvLRectWidth = 1000000000; // three bytes a pixel pass a Long
    PickerState tall = dialogState();
    // 900 x 10000000 is 9000000000 for the field, and 48 x 100000000 is 4800000000 for the bar,
    // both beyond a Long.
    tall.PvLRectHeight = 10000000; // 900 bytes a row pass a Long
    tall.PvLBarHeight = 100000000; // 48 bytes a row pass a Long
    const struct {
        const char* name;
        const char* procedure;
        // Takes no state, unlike the lambdas in the other tables: it refers to the three states
        // above, which live as long as the table.
        std::function<Picture()> render;
        bool picture; // a picture of the field's size, black, comes back
        bool nothing; // no picture comes back: its buffer cannot be sized
    } kCases[] = {
        {"brightness field past 202", "PvCreateRectBrightness",
         [&] { return PvCreateRectBrightness(dialog, 250); }, true, false},
        {"brightness field far past", "PvCreateRectBrightness",
         [&] { return PvCreateRectBrightness(dialog, 1e6); }, true, false},
        {"saturation field far past", "PvCreateRectSaturation",
         [&] { return PvCreateRectSaturation(dialog, 1e6); }, true, false},
        {"field too wide", "PvCreateRectRGB", [&] { return PvCreateRectRGB(wide, 1, 0); }, false,
         true},
        {"field too tall", "PvCreateRectHue",
         [&] {
             return PvCreateRectHue(tall, {0, 100, 100});
         },
         false, true},
        {"bar too tall", "PvCreateBarRGB", [&] { return PvCreateBarRGB(tall, 2); }, false, true},
        {"hue bar too tall", "PvCreateBarHue", [&] { return PvCreateBarHue(tall); }, false, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        const Picture p = c.render();
        // Exactly one entry is wanted, so the first overflow must end the drawing and not be
        // repeated for later pixels.
        EXPECT_EQ(overflowsOf(log, u"FrmColorPicker:"_s + QString::fromLatin1(c.procedure)), 1)
            << log.texts().join(u'\n').toStdString();
        EXPECT_EQ(p.isNothing(), c.nothing);
        if (c.picture) {
            // An overflow while colours are computed comes after the buffer is sized, so a
            // full-sized black picture is returned. An overflow in the size itself leaves nothing
            // to return.
            EXPECT_TRUE(PvCheckDimensions(p, 300, 302));
            EXPECT_TRUE(allBlack(p));
        }
    }
}

TEST(GradientRenderers, PadScanlineOfTheLargestLongsOverflows) {
    const struct {
        int32_t n, padded;
        int errors;
    } kCases[] = {
        {kLongMax - 3, kLongMax - 3, 0}, // 2147483644 is a multiple of 4
        {kLongMax - 2, 0, 1},
        {kLongMax, 0, 1},
        {-4, -4, 0},
    };
    for (const auto& c : kCases) {
        testsupport::LogCapture log;
        EXPECT_EQ(PvPadScanline(c.n), c.padded) << c.n;
        EXPECT_EQ(overflowsOf(log, u"FrmColorPicker:PvPadScanline"_s), c.errors) << c.n;
    }
}

TEST(GradientAccel, LevelWhoseProductOverflowsIsLoggedAndLeftAtZero) {
    const PickerState s = dialogState();
    testsupport::LogCapture log;
    const Picture p = PvCreateRectRGBAccel(s, 10000000, 0); // x 255 passes a Long
    EXPECT_EQ(overflowsOf(log, u"FrmColorPicker:PvCreateRectRGBAccel"_s), 1)
        << log.texts().join(u'\n').toStdString();
    // The failed product counts as level 0 and drawing goes on, so the green and blue gradients
    // are still there. This differs from the plain renderers, which return black after an
    // overflow.
    EXPECT_EQ(p.image, PvCreateRectRGBAccel(s, 0, 0).image);
}

/*
 * Checks the drawing surface Cls_ColorPicker pixel by pixel: a test creates a small surface, draws
 * on it, then reads the image behind hdc() and compares it with values worked out separately in
 * the test. Colours are passed and read as one number with red in the lowest byte. The later tests
 * repeat the calls with coordinates at the ends of the 32-bit range, kMin and kMax, where sums and
 * differences no longer fit. There a LogCapture is set up just before the call under test, so that
 * the entries counted belong to that call.
 */
#include <QPalette>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "colourpicker/cls_color_picker.h"
#include "colourpicker/colour_models.h"
#include "log_capture.h"
#include "picker_checks.h"
#include "platform/controls/win_colour.h"
#include "platform/win/sysinfo.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;
using namespace colourpicker;
using platform::controls::RGB;

namespace {

// Red sits in the low byte and blue in the high one, as RGB() packs them, so 0x0000FF is red and
// not blue.
constexpr int32_t kMagenta = 0xFF00FF;
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kWhite = 0xFFFFFF;

// The colour value of a pixel of an opaque image.
using pickertest::at;

// The colour value that a system colour shows as in this look.
int32_t systemColour(int32_t colour) {
    // Going through QColor turns a system colour number such as 0x80000016 into the plain value
    // that a pixel holds, so the tests don't depend on the colours of the desktop they run on.
    const QColor c = platform::controls::toQColor(colour);
    return RGB(c.red(), c.green(), c.blue());
}

using pickertest::entriesOf;

// Saves an image as PNG and reads it back, which must give the same pixels.
void saveAsPng(const QImage& image, const QString& name) {
    // The folder is removed when the function ends, so the file must be read back before that. A
    // failed ASSERT leaves this helper but not the test that called it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(name);
    ASSERT_TRUE(image.save(file));
    // Both sides are brought to one format first, because a PNG may load in another pixel format
    // than the surface uses, and QImage compares equal only within the same format.
    EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB32),
              image.convertToFormat(QImage::Format_RGB32));
}

// The dialog's arrow strip: two solid triangles pointing inwards on magenta.
void drawArrow(Cls_ColorPicker& s) {
    s.Init(29, 7);
    s.Cls(kMagenta);
    // Column i runs from row i to row 6 - i, because a line leaves out its end point: column 0 has
    // rows 0 to 6, column 3 just row 3. The colour -1 leaves the drawing to the initial black pen.
    for (int i = 0; i <= 3; ++i) {
        s.DrawLine(i, i, i, 7 - i, -1);
        s.DrawLine(28 - i, i, 28 - i, 7 - i, -1);
    }
}

bool arrowPixelIsBlack(int x, int y) {
    // Works by rows where drawArrow works by columns, so the two can check each other. Row 2 has a
    // reach of 2: columns 0 to 2 and 26 to 28 are black.
    const int reach = std::min(y, 6 - y);
    return x <= reach || 28 - x <= reach;
}

// The bounding box of the pixels that differ from the given colour.
QRect drawnArea(const QImage& image, int32_t background) {
    // A null QRect adds nothing to a union, so the result is exactly the drawn pixels' box, and
    // stays a null QRect when no pixel differs. Tests rely on that to say that nothing was drawn.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (at(image, x, y) != background) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

// Pixels inside `inside` have `in`, all others `out`.
void expectRectangle(const QImage& image, const QRect& inside, int32_t in, int32_t out) {
    // An empty `inside` contains no point, so callers pass {} to ask for one colour all over; `in`
    // then plays no part. The first wrong pixel ends the check, which keeps the output to one
    // message.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(at(image, x, y), inside.contains(x, y) ? in : out) << x << ", " << y;
        }
    }
}

platform::win::OsVersion version(uint32_t major, uint32_t minor) {
    platform::win::OsVersion v;
    v.major = major;
    v.minor = minor;
    return v;
}

} // namespace

// The back colour is white, yet the pixels of a new surface are 0, which is black: Init sets the
// attributes but does not paint the background. Draw mode 13 is the plain copying of the pen and
// back style 2 the opaque one, as in Windows.
TEST(ClsColorPickerSurface, NewSurfaceStartsAsANewDeviceContext) {
    Cls_ColorPicker s;
    EXPECT_FALSE(s.IsCreated());
    ASSERT_TRUE(s.Init(20, 10));
    EXPECT_TRUE(s.IsCreated());
    EXPECT_TRUE(s.IsMemoryDC());
    EXPECT_EQ(s.Width(), 20);
    EXPECT_EQ(s.Height(), 10);
    EXPECT_EQ(s.BackColor(), kWhite);
    EXPECT_EQ(s.BackStyle(), 2);
    EXPECT_EQ(s.ForeColor(), 0);
    EXPECT_EQ(s.DrawMode(), 13);
    EXPECT_FALSE(s.Pen().has_value());
    EXPECT_FALSE(s.Brush().has_value());
    expectRectangle(*s.hdc(), {}, 0, 0);
}

TEST(ClsColorPickerSurface, SecondInitStartsAfresh) {
    Cls_ColorPicker s;
    s.Init(10, 10);
    s.Cls(kRed);
    s.setBackColor(kGreen);
    s.setForeColor(kRed);
    s.setDrawMode(7);
    s.setPen(QPen(Qt::red));
    s.DrawLine(0, 0, 5, 5);
    // Each attribute was changed before this call, and the line left the current position at (5,
    // 5), so anything that survived the second Init would show below.
    s.Init(12, 8);
    EXPECT_EQ(s.Width(), 12);
    EXPECT_EQ(s.BackColor(), kWhite);
    EXPECT_EQ(s.ForeColor(), 0);
    EXPECT_EQ(s.DrawMode(), 13);
    EXPECT_FALSE(s.Pen().has_value());
    expectRectangle(*s.hdc(), {}, 0, 0);
    // The current position is back at the origin.
    s.Cls(kWhite);
    // A start of -1 continues from the current position. From the origin, the line covers (0, 0)
    // in black; from a leftover (5, 5) it would miss that pixel, which Cls has just made white.
    s.DrawLine(-1, 0, 3, 0);
    EXPECT_EQ(at(*s.hdc(), 0, 0), 0);
}

TEST(ClsColorPickerSurface, LentImageKeepsTheDrawingAfterDestroy) {
    // The image is lent by pointer and declared before the surface, so it outlives the surface
    // that draws into it.
    QImage window(8, 6, QImage::Format_RGB32);
    window.fill(Qt::white);
    Cls_ColorPicker s;
    ASSERT_TRUE(s.Init(8, 6, nullptr, &window));
    EXPECT_FALSE(s.IsMemoryDC());
    // A lent image is drawn on as it stands, not cleared.
    EXPECT_EQ(at(window, 3, 3), kWhite);
    // A bottom of -1 lies before the top and so means the full height. The right edge is
    // exclusive: columns 0 to 3 turn red, which is why column 3 is checked against column 4.
    s.FillRect(0, 0, 4, -1, kRed);
    s.Destroy();
    EXPECT_FALSE(s.IsCreated());
    EXPECT_EQ(at(window, 3, 3), kRed);
    EXPECT_EQ(at(window, 4, 3), kWhite);
}

TEST(ClsColorPickerSurface, ParentLendsColoursModeAndFont) {
    Cls_ColorPicker parent;
    parent.Init(4, 4);
    parent.setBackColor(kRed);
    parent.setForeColor(kGreen);
    parent.setBackStyle(1);
    // 9.75 points come to exactly 13 pixels at 96 per inch, so the size survives being stored as a
    // whole pixel height and can be compared without rounding.
    parent.setFont({.Name = u"DejaVu Sans"_s, .Size = 9.75, .Weight = 700});
    Cls_ColorPicker child;
    child.Init(4, 4, &parent);
    EXPECT_EQ(child.BackColor(), kRed);
    EXPECT_EQ(child.ForeColor(), kGreen);
    EXPECT_EQ(child.BackStyle(), 1);
    EXPECT_DOUBLE_EQ(child.Font()->Size, 9.75);
    EXPECT_EQ(child.Font()->Weight, 700);
}

// Writes before Init are dropped rather than raised, and reads give 0 or nothing, not the defaults
// of a created surface: BackColor is 0 here but white after Init. hdc() is a null pointer, so code
// that dereferences it must have a created surface first.
TEST(ClsColorPickerSurface, SurfaceNotCreatedReadsZeroAndIgnoresWrites) {
    Cls_ColorPicker s;
    s.setBackColor(kRed);
    s.setForeColor(kRed);
    s.setBackStyle(1);
    s.setDrawMode(7);
    s.setPen(QPen(Qt::red));
    s.setBrush(FillBrush{.colour = Qt::red});
    s.setFont({.Name = u"DejaVu Sans"_s});
    s.FillRect(0, 0, 5, 5, kRed);
    s.DrawLine(0, 0, 5, 5, kRed);
    s.DrawEdge();
    EXPECT_EQ(s.BackColor(), 0);
    EXPECT_EQ(s.ForeColor(), 0);
    EXPECT_EQ(s.BackStyle(), 0);
    EXPECT_EQ(s.DrawMode(), 0);
    EXPECT_EQ(s.FontHeight(), 0);
    EXPECT_FALSE(s.Font().has_value());
    EXPECT_FALSE(s.Pen().has_value());
    EXPECT_FALSE(s.Brush().has_value());
    EXPECT_FALSE(s.DotBrush().has_value());
    EXPECT_EQ(s.hdc(), nullptr);
    EXPECT_TRUE(s.Image().isNothing());
    EXPECT_TRUE(s.ExtractIcon(kMagenta).isNothing());
}

// A size of zero or less still counts as created. hdc() then points to a null image, unlike the
// null pointer of a surface that was never created, and no drawing call may turn that image into a
// real one.
TEST(ClsColorPickerSurface, SizesOfZeroGiveACreatedSurfaceThatDrawsNothing) {
    for (const QSize size : {QSize(0, 5), QSize(5, 0), QSize(-3, -3)}) {
        Cls_ColorPicker s;
        EXPECT_TRUE(s.Init(size.width(), size.height()));
        EXPECT_TRUE(s.hdc()->isNull());
        s.Cls(kRed);
        s.DrawLine(0, 0, 3, 3);
        s.DrawEllipse(0, 0, 4, 4, kRed);
        s.DrawEdge();
        // Four bytes are a complete buffer for one 24-bit pixel, 3 bytes and 1 of filler, so the
        // call is not turned away for a short buffer.
        s.SetDIBits(0, 0, 1, 1, QByteArray(4, '\0'));
        EXPECT_TRUE(s.hdc()->isNull());
    }
}

TEST(ClsColorPickerSurface, TranslateColor) {
    Cls_ColorPicker s; // works whether created or not
    // -1 stands for "no colour" across the class and has to come through unchanged. Plain colours
    // also pass as they are, system colours are looked up, and a system index that has no colour,
    // here 0x40, gives 0.
    EXPECT_EQ(s.TranslateColor(-1), -1);
    EXPECT_EQ(s.TranslateColor(kMagenta), kMagenta);
    EXPECT_EQ(s.TranslateColor(platform::controls::kButtonFace),
              systemColour(platform::controls::kButtonFace));
    EXPECT_EQ(s.TranslateColor(static_cast<int32_t>(0x80000040u)), 0);
    EXPECT_EQ(s.TranslateColor(0x01000005), 0); // a palette reference
}

TEST(ClsColorPickerSurface, FontIsWrittenAsAPixelHeightAndReadBackInPoints) {
    struct Case {
        double size;
        int16_t weight;
        double readSize;
        int16_t readWeight;
    };
    // Sizes are kept as whole pixels, at 96 to the inch: 8.25 points are 11 pixels and 9.75 are
    // 13, which both read back exactly. 8 points are 10.67 pixels, rounded to 11, and so come back
    // as 8.25. A weight of 0 reads back as the normal 400.
    const Case kCases[] = {
        {8.25, 700, 8.25, 700}, {9.75, 400, 9.75, 400}, {8, 400, 8.25, 400}, {8.25, 0, 8.25, 400}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.weight);
        Cls_ColorPicker s;
        s.Init(2, 2);
        s.setFont({.Name = u"DejaVu Sans"_s, .Size = c.size, .Italic = true, .Weight = c.weight});
        const std::optional<FontDescription> f = s.Font();
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->Name, u"DejaVu Sans"_s);
        EXPECT_DOUBLE_EQ(f->Size, c.readSize);
        EXPECT_EQ(f->Weight, c.readWeight);
        // Bold was not set on the way in; it is read back from the weight, so 700 alone makes the
        // font bold.
        EXPECT_EQ(f->Bold, c.readWeight == 700);
        EXPECT_TRUE(f->Italic);
    }
    Cls_ColorPicker s;
    s.Init(2, 2);
    s.setFont({.Name = u"DejaVu Sans"_s, .Size = 8.25, .Bold = true, .Weight = 700});
    // FontHeight is not the 11 pixels that 8.25 points come to: for this face it reads 13, so the
    // two numbers can't stand in for each other.
    EXPECT_EQ(s.FontHeight(), 13);
}

TEST(ClsColorPickerSurface, SystemFontsNeedNoSurface) {
    // Names and sizes depend on the desktop, so the checks ask just for a usable description.
    for (const FontDescription& f :
         {Cls_ColorPicker::SystemIconFont(), Cls_ColorPicker::SystemMenuFont()}) {
        EXPECT_FALSE(f.Name.isEmpty());
        EXPECT_GT(f.Size, 0);
        EXPECT_GE(f.Weight, 100);
    }
}

TEST(ClsColorPickerSurface, OsVersionAsksUntilItHasAnAnswer) {
    struct Case {
        std::optional<platform::win::OsVersion> version;
        int32_t expected;
    };
    // The answer is major * 100 + minor: 5.1 gives 501. A new object is used for each case,
    // because an object keeps the first version it learns; the second case would otherwise still
    // read 501.
    const Case kCases[] = {{version(5, 1), 501}, {version(6, 1), 601}};
    for (const auto& c : kCases) {
        testsupport::SeamGuard guard(&platform::win::setOsVersionSource,
                                     [v = c.version] { return v; });
        Cls_ColorPicker s;
        EXPECT_EQ(s.OsVersion(), c.expected);
    }
    // The source reads this variable by reference, so assigning to it changes what the next
    // question gets. It is declared before the guard and is therefore still alive while the source
    // is in place. No answer gives 0, and that 0 must not be kept.
    std::optional<platform::win::OsVersion> answer;
    testsupport::SeamGuard guard(&platform::win::setOsVersionSource, [&answer] { return answer; });
    Cls_ColorPicker s;
    EXPECT_EQ(s.OsVersion(), 0);
    answer = version(10, 0);
    EXPECT_EQ(s.OsVersion(), 1000);
    answer = version(6, 1);
    EXPECT_EQ(s.OsVersion(), 1000); // known once, kept
}

// Shows how FillRect reads its edges. In the first case the right edge 5 lies before the left edge
// 10, so it becomes the surface width 30 and columns 10 to 29 are filled, 20 in all. In the second
// the bottom 3 becomes 25, which leaves the 15 rows 10 to 24. An edge equal to its opposite is not
// replaced, so nothing is filled.
TEST(ClsColorPickerDrawing, RectangleRule) {
    struct Case {
        const char* name;
        int32_t l, t, r, b;
        QRect filled;
    };
    // On a 30 x 25 surface.
    const Case kCases[] = {
        {"right before left is the width", 10, 10, 5, 20, QRect(10, 10, 20, 10)},
        {"bottom before top is the height", 2, 10, 6, 3, QRect(2, 10, 4, 15)},
        {"defaults are the whole surface", 0, 0, -1, -1, QRect(0, 0, 30, 25)},
        {"equal values stay: empty", 10, 10, 10, 10, QRect()},
        {"right and bottom are exclusive", 1, 2, 3, 5, QRect(1, 2, 2, 3)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Cls_ColorPicker s;
        s.Init(30, 25);
        s.FillRect(c.l, c.t, c.r, c.b, kRed);
        expectRectangle(*s.hdc(), c.filled, kRed, 0);
    }
}

TEST(ClsColorPickerDrawing, ClsWithoutColourOrBrushDrawsNothing) {
    Cls_ColorPicker s;
    s.Init(6, 6);
    s.Cls();
    expectRectangle(*s.hdc(), {}, 0, 0);
    // With the colour -1 the brush does the painting; with neither, as in the call before, the
    // surface stays as it was. The next call shows that Cls also takes a system colour and looks
    // it up.
    s.Cls(-1, FillBrush{.colour = QColor(Qt::green)});
    expectRectangle(*s.hdc(), QRect(0, 0, 6, 6), kGreen, 0);
    s.Cls(platform::controls::kButtonFace);
    expectRectangle(*s.hdc(), QRect(0, 0, 6, 6), systemColour(platform::controls::kButtonFace), 0);
}

TEST(ClsColorPickerDrawing, FrameRect) {
    Cls_ColorPicker s;
    s.Init(12, 9);
    s.Cls(kWhite);
    // Unlike FillRect, FrameRect does not read -1 as the far side of the surface: a right edge
    // before the left one is an empty frame, and nothing turns red. That is why the next call
    // spells out the width and height.
    s.FrameRect(0, 0, -1, -1, kRed);
    expectRectangle(*s.hdc(), {}, 0, kWhite);
    s.FrameRect(1, 1, s.Width() - 1, s.Height() - 1, 0);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The right edge 11 and bottom edge 8 are exclusive, so the frame's last column is 10
            // and its last row 7. It is one pixel thick.
            const bool inside = x >= 1 && x <= 10 && y >= 1 && y <= 7;
            const bool frame = inside && (x == 1 || x == 10 || y == 1 || y == 7);
            ASSERT_EQ(at(*s.hdc(), x, y), frame ? 0 : kWhite) << x << ", " << y;
        }
    }
    saveAsPng(*s.hdc(), u"framed.png"_s);
}

TEST(ClsColorPickerDrawing, DrawEdgeKindsAndSides) {
    const int32_t light = systemColour(static_cast<int32_t>(0x80000016u));
    const int32_t dark = systemColour(static_cast<int32_t>(0x80000015u));
    const int32_t shadow = systemColour(platform::controls::kButtonShadow);
    const int32_t highlight = systemColour(static_cast<int32_t>(0x80000014u));
    struct Case {
        int32_t edge;
        int inset;
        int32_t topLeft, bottomRight;
    };
    // Each edge number is one bit that draws one ring: 1 and 2 the outer one, 4 and 8 the ring one
    // pixel further in. The colours are those of the top and left sides, then those of the bottom
    // and right sides.
    const Case kCases[] = {{1, 0, light, dark},
                           {2, 0, shadow, highlight},
                           {4, 1, highlight, shadow},
                           {8, 1, dark, light}};
    constexpr int W = 10;
    constexpr int H = 7;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.edge);
        Cls_ColorPicker s;
        s.Init(W, H);
        s.Cls(kMagenta);
        // Here -1 does mean the whole surface, as for FillRect. 15 asks for all four sides: 1
        // left, 2 top, 4 right and 8 bottom.
        s.DrawEdge(0, 0, -1, -1, c.edge, 15);
        const QImage& img = *s.hdc();
        const int first = c.inset;
        const int lastX = W - 1 - c.inset;
        const int lastY = H - 1 - c.inset;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const bool onRing = x >= first && x <= lastX && y >= first && y <= lastY &&
                                    (x == first || y == first || x == lastX || y == lastY);
                int32_t expected = kMagenta;
                if (onRing) {
                    // Bottom and right are drawn last: they hold the top-right and bottom-left
                    // corners.
                    expected = (x == lastX || y == lastY) ? c.bottomRight : c.topLeft;
                }
                ASSERT_EQ(at(img, x, y), expected) << x << ", " << y;
            }
        }
    }
    // Flags choose the sides: left and bottom only.
    Cls_ColorPicker s;
    s.Init(W, H);
    s.Cls(kMagenta);
    // Left takes the shadow colour and bottom the highlight colour of edge 2, while top and right
    // must keep the magenta background.
    s.DrawEdge(0, 0, -1, -1, 2, 1 | 8);
    EXPECT_EQ(at(*s.hdc(), 0, 3), shadow);
    EXPECT_EQ(at(*s.hdc(), 5, 0), kMagenta);
    EXPECT_EQ(at(*s.hdc(), W - 1, 3), kMagenta);
    EXPECT_EQ(at(*s.hdc(), 5, H - 1), highlight);
}

TEST(ClsColorPickerDrawing, ArrowAndItsIcon) {
    Cls_ColorPicker s;
    drawArrow(s);
    const QImage& img = *s.hdc();
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 29; ++x) {
            ASSERT_EQ(at(img, x, y), arrowPixelIsBlack(x, y) ? 0 : kMagenta) << x << ", " << y;
        }
    }
    saveAsPng(img, u"arrow.png"_s);

    const Picture icon = s.ExtractIcon(kMagenta);
    ASSERT_EQ(icon.kind, PictureKind::Icon);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 29; ++x) {
            // Pixels of the mask colour become fully transparent and the others fully opaque, with
            // no values between, so the arrow's shape can be read from the alpha alone.
            ASSERT_EQ(qAlpha(icon.image.pixel(x, y)), arrowPixelIsBlack(x, y) ? 255 : 0)
                << x << ", " << y;
        }
    }
    const auto alphas = [](const QImage& image) {
        std::vector<int> a;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                a.push_back(qAlpha(image.pixel(x, y)));
            }
        }
        return a;
    };
    // Green occurs nowhere in the arrow, so no pixel may become transparent, the magenta ones
    // included. After Cls with green the same call must clear them all.
    const std::vector<int> opaque = alphas(s.ExtractIcon(kGreen).image);
    EXPECT_TRUE(std::all_of(opaque.begin(), opaque.end(), [](int a) { return a == 255; }));
    s.Cls(kGreen);
    const std::vector<int> clear = alphas(s.ExtractIcon(kGreen).image);
    EXPECT_TRUE(std::all_of(clear.begin(), clear.end(), [](int a) { return a == 0; }));
    // The mask colour is compared as given, never translated.
    s.Cls(systemColour(platform::controls::kButtonFace));
    const std::vector<int> untranslated =
        alphas(s.ExtractIcon(platform::controls::kButtonFace).image);
    EXPECT_TRUE(
        std::all_of(untranslated.begin(), untranslated.end(), [](int a) { return a == 255; }));
}

TEST(ClsColorPickerDrawing, EllipseTouchesLeftToRightMinusOne) {
    for (const int r : {3, 4, 5}) {
        SCOPED_TRACE(r);
        constexpr int cx = 10;
        constexpr int cy = 9;
        Cls_ColorPicker s;
        s.Init(21, 19);
        s.DrawEllipse(cx - r, cy - r, cx + r, cy + r, kWhite);
        // The right and bottom edges are exclusive: for a reach of 3 around column 10 the ellipse
        // spans columns 7 to 12. QRect built from two points includes its second one, hence the -
        // 1.
        EXPECT_EQ(drawnArea(*s.hdc(), 0),
                  QRect(QPoint(cx - r, cy - r), QPoint(cx + r - 1, cy + r - 1)));
        // Only the outline: the centre stays.
        EXPECT_EQ(at(*s.hdc(), cx, cy), 0);
    }
}

TEST(ClsColorPickerDrawing, LineDrawsItsStartButNotItsEnd) {
    struct Case {
        const char* name;
        QPoint from, to;
        QRect drawn;
    };
    // The rectangles hold the pixels in x, y, width, height. Direction matters because the end is
    // left out: "down" covers rows 5 to 9 and "up", between the same points, rows 6 to 10. A line
    // from a point to itself draws nothing, which gives the null rectangle.
    const Case kCases[] = {
        {"down", {1, 5}, {1, 10}, QRect(1, 5, 1, 5)},
        {"up", {1, 10}, {1, 5}, QRect(1, 6, 1, 5)},
        {"right", {2, 3}, {8, 3}, QRect(2, 3, 6, 1)},
        {"left", {8, 3}, {2, 3}, QRect(3, 3, 6, 1)},
        {"diagonal up-left", {8, 8}, {4, 4}, QRect(5, 5, 4, 4)},
        {"one point", {4, 4}, {4, 4}, QRect()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Cls_ColorPicker s;
        s.Init(12, 12);
        s.DrawLine(c.from.x(), c.from.y(), c.to.x(), c.to.y(), kWhite);
        EXPECT_EQ(drawnArea(*s.hdc(), 0), c.drawn);
        EXPECT_EQ(at(*s.hdc(), c.to.x(), c.to.y()), 0);
    }
}

TEST(ClsColorPickerDrawing, LineContinuesFromTheLastEnd) {
    Cls_ColorPicker s;
    s.Init(12, 12);
    s.DrawLine(1, 1, 6, 1, kWhite);
    // The first line stops before (6, 1) but leaves the current position on it. A start x of -1
    // takes that position and ignores the 0 given for y, so this line covers column 6 from row 1
    // to row 4.
    s.DrawLine(-1, 0, 6, 5, kWhite);
    EXPECT_EQ(drawnArea(*s.hdc(), 0), QRect(1, 1, 6, 4));
    EXPECT_EQ(at(*s.hdc(), 6, 4), kWhite);
    EXPECT_EQ(at(*s.hdc(), 6, 5), 0);
}

TEST(ClsColorPickerDrawing, PensOfLinesAndEllipses) {
    // A line without colour or pen draws with the initial black pen.
    Cls_ColorPicker s;
    s.Init(12, 12);
    s.Cls(kWhite);
    s.DrawLine(0, 1, 10, 1, kRed);
    s.DrawLine(0, 3, 10, 3, -1);
    // The red of the first line was for that line alone; the second falls back to black, and no
    // pen is reported as set.
    EXPECT_EQ(at(*s.hdc(), 5, 1), kRed);
    EXPECT_EQ(at(*s.hdc(), 5, 3), 0);
    EXPECT_FALSE(s.Pen().has_value());
    // An ellipse without colour or pen keeps the current one.
    s.DrawEllipse(0, 5, 6, 11, kRed);
    s.DrawEllipse(6, 5, 12, 11, -1);
    // The two ellipses lie side by side in columns 0 to 5 and 6 to 11, and each pixel read is on
    // the leftmost column of one of them. The second is red because the pen made for the first was
    // kept.
    EXPECT_EQ(at(*s.hdc(), 0, 8), kRed);
    EXPECT_EQ(at(*s.hdc(), 6, 8), kRed);
    ASSERT_TRUE(s.Pen().has_value());
    // A line's pen stays current; a line without one brings back the initial one.
    s.DrawLine(0, 4, 3, 4, -1, QPen(QColor(Qt::green), 1));
    EXPECT_EQ(at(*s.hdc(), 1, 4), kGreen);
    EXPECT_EQ(s.Pen(), QPen(QColor(Qt::green), 1));
    s.DrawLine(0, 0, 3, 0);
    EXPECT_EQ(at(*s.hdc(), 1, 0), 0);
    EXPECT_FALSE(s.Pen().has_value());
}

// Draws one line in each of the 16 modes and compares a pixel with a result worked out bit by bit.
// The two colours are chosen so that all four pairs of pen and destination bits occur, and no part
// of a mode's table goes unchecked.
TEST(ClsColorPickerDrawing, DrawModesCombinePenAndDestinationBitByBit) {
    constexpr int32_t kDest = 0x0F33C5;
    constexpr int32_t kPen = 0x5A0FF0;
    for (int32_t mode = 1; mode <= 16; ++mode) {
        SCOPED_TRACE(mode);
        // Each mode is a truth table of (pen bit, destination bit): bit 2 * P + D of mode - 1.
        int32_t expected = 0;
        for (int bit = 0; bit < 24; ++bit) {
            const int p = (kPen >> bit) & 1;
            const int d = (kDest >> bit) & 1;
            // Mode 13 gives 12, binary 1100: the result is 1 exactly where the pen bit is 1, so
            // the pen is copied. Mode 7 gives 6, binary 0110, an exclusive or. Mode 11 gives 10,
            // binary 1010, which leaves the destination as it was.
            expected |= (((mode - 1) >> (2 * p + d)) & 1) << bit;
        }
        Cls_ColorPicker s;
        s.Init(4, 4);
        s.Cls(kDest);
        s.setDrawMode(mode);
        s.DrawLine(0, 1, 3, 1, kPen);
        EXPECT_EQ(at(*s.hdc(), 1, 1), expected);
        // Fills take no part in the mode.
        s.FillRect(0, 3, -1, -1, kPen);
        EXPECT_EQ(at(*s.hdc(), 1, 3), kPen);
    }
}

TEST(ClsColorPickerDrawing, DotBrushTakesTheColoursAtFillTime) {
    Cls_ColorPicker s;
    s.Init(9, 7);
    // The brush is taken before the colours are set, yet the fill below must come out red and
    // green. It therefore carries the pattern without colours, and the surface supplies those when
    // it fills.
    const std::optional<FillBrush> dots = s.DotBrush();
    ASSERT_TRUE(dots.has_value());
    EXPECT_EQ(s.DotBrush(), dots);
    s.setBackColor(kRed);
    s.setForeColor(kGreen);
    s.FillRect(1, 1, -1, -1, -1, dots);
    for (int y = 1; y < 7; ++y) {
        for (int x = 1; x < 9; ++x) {
            // Pixels with an even x + y take the back colour and the odd ones the fore colour, so
            // (1, 1) is red and (2, 1) green.
            ASSERT_EQ(at(*s.hdc(), x, y), (x + y) % 2 == 0 ? kRed : kGreen) << x << ", " << y;
        }
    }
    EXPECT_EQ(at(*s.hdc(), 0, 0), 0);
}

TEST(ClsColorPickerPictures, HiMetricSizes) {
    // HiMetric counts 2540 units to the inch and the screen 96 pixels, so 300 pixels are 7937.5
    // units, rounded up to 7938, and 302 are 7990.4, rounded down.
    EXPECT_EQ(pixelsToHiMetric(300), 7938);
    EXPECT_EQ(pixelsToHiMetric(302), 7990);
    EXPECT_EQ(pixelsToHiMetric(16), 423);
    for (const int pixels : {1, 7, 16, 29, 300, 302, 686}) {
        // Rounding moves a size by at most half a unit, which is 0.5 * 96 / 2540 or about 0.019
        // pixels, just inside the tolerance.
        EXPECT_NEAR(Cls_ColorPicker::PvHM2Pix(pixelsToHiMetric(pixels)), pixels, 0.02) << pixels;
    }
}

TEST(ClsColorPickerPictures, ImageReadsAreIndependentCopies) {
    Cls_ColorPicker s;
    s.Init(5, 4);
    s.Cls(kRed);
    const Picture first = s.Image();
    const Picture second = s.Image();
    // Drawn after both reads: a picture that still shared the surface's pixels would now turn
    // green.
    s.Cls(kGreen);
    ASSERT_EQ(first.kind, PictureKind::Bitmap);
    EXPECT_EQ(first.Width, pixelsToHiMetric(5));
    EXPECT_EQ(first.Height, pixelsToHiMetric(4));
    expectRectangle(first.image, QRect(0, 0, 5, 4), kRed, 0);
    expectRectangle(second.image, QRect(0, 0, 5, 4), kRed, 0);
    expectRectangle(*s.hdc(), QRect(0, 0, 5, 4), kGreen, 0);
}

TEST(ClsColorPickerPictures, IconToPictureOfNothingIsNothing) {
    // The two converters differ on a null image: the icon one gives nothing, the bitmap one a
    // picture of kind Bitmap. The kind alone thus doesn't tell whether a bitmap has pixels.
    EXPECT_TRUE(Cls_ColorPicker::IconToPicture(QImage()).isNothing());
    EXPECT_EQ(Cls_ColorPicker::BitmapToPicture(QImage()).kind, PictureKind::Bitmap);
}

TEST(ClsColorPickerPictures, SetDIBitsPutsTheFirstRowAtTheBottom) {
    constexpr int W = 16;
    constexpr int H = 302;
    QByteArray bits(W * 3 * H, '\0');
    // 16 pixels take 48 bytes, already a multiple of 4, so rows need no filler here: 48 * 302 is
    // 14496.
    ASSERT_EQ(bits.size(), 14496);
    // Row i of the buffer: blue i % 256, green x * 10, red 200.
    for (int row = 0; row < H; ++row) {
        for (int x = 0; x < W; ++x) {
            const int o = row * W * 3 + x * 3;
            bits[o] = static_cast<char>(row % 256);
            bits[o + 1] = static_cast<char>(x * 10);
            bits[o + 2] = static_cast<char>(200);
        }
    }
    Cls_ColorPicker s;
    s.Init(W, H);
    s.SetDIBits(0, 0, W, H, bits);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // The rows are stored from the bottom up. Line y = 301 shows buffer row 0, and y = 0
            // shows row 301, whose blue is 301 % 256 = 45. The buffer holds blue, green, red,
            // while RGB takes red first.
            ASSERT_EQ(at(*s.hdc(), x, y), RGB(200, x * 10, (H - 1 - y) % 256)) << x << ", " << y;
        }
    }

    testsupport::LogCapture log;
    Cls_ColorPicker shortBuffer;
    shortBuffer.Init(W, H);
    // A buffer one byte short is refused as a whole: no row is drawn, not even those that are
    // complete, and one entry is logged.
    shortBuffer.SetDIBits(0, 0, W, H, bits.left(bits.size() - 1));
    expectRectangle(*shortBuffer.hdc(), {}, 0, 0);
    EXPECT_EQ(entriesOf(log, u"Cls_ColorPicker:SetDIBits"_s), 1);
}

TEST(ClsColorPickerPictures, SetDIBitsPadsRowsAndCopiesWithRasterOperations) {
    // 3 pixels wide: 9 bytes of pixels and 3 of filler per row.
    QByteArray bits(12 * 2, '\0');
    for (int i = 0; i < 3; ++i) {
        bits[i * 3 + 2] = static_cast<char>(0xF0);  // bottom row: red F0
        // The second row starts at byte 12, not 9, because rows are padded to a multiple of 4
        // bytes. A reader that left out the filler would take the blue from the wrong place.
        bits[12 + i * 3] = static_cast<char>(0x0F); // top row: blue 0F
    }
    struct Case {
        uint32_t rop;
        int32_t top, bottom; // on a 0x3C3C3C surface
    };
    // The top pixel brings blue 0F and the bottom one red F0, each meeting 3C in every channel.
    // SRCPAINT ORs them, so 3C and 0F give 3F; SRCAND gives 0C, and SRCINVERT, an exclusive or,
    // gives 33. SRCCOPY ignores what was there.
    const Case kCases[] = {
        {SRCCOPY, 0x0F0000, 0x0000F0},
        {SRCPAINT, 0x3F3C3C, 0x3C3CFC},
        {SRCAND, 0x0C0000, 0x000030},
        {SRCINVERT, 0x333C3C, 0x3C3CCC},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.rop);
        Cls_ColorPicker s;
        s.Init(5, 4);
        s.Cls(0x3C3C3C);
        // The three columns land on 1 to 3 and the two rows on 1 and 2, so columns 0 and 4, read
        // below, must keep the grey.
        s.SetDIBits(1, 1, 3, 2, bits, c.rop);
        EXPECT_EQ(at(*s.hdc(), 2, 1), c.top);
        EXPECT_EQ(at(*s.hdc(), 2, 2), c.bottom);
        EXPECT_EQ(at(*s.hdc(), 0, 1), 0x3C3C3C);
        EXPECT_EQ(at(*s.hdc(), 4, 2), 0x3C3C3C);
    }
    testsupport::LogCapture log;
    Cls_ColorPicker s;
    s.Init(5, 4);
    // This raster code is not one of the four above; the call then draws nothing and logs one
    // entry.
    s.SetDIBits(1, 1, 3, 2, bits, 0x00BB0226);
    expectRectangle(*s.hdc(), {}, 0, 0);
    EXPECT_EQ(entriesOf(log, u"Cls_ColorPicker:SetDIBits"_s), 1);
}

TEST(ClsColorPickerPictures, PaintPictureOfABitmapWithAMaskColour) {
    Cls_ColorPicker source;
    source.Init(6, 4);
    source.Cls(kMagenta);
    source.FillRect(0, 0, 3, -1, kRed);
    const Picture bitmap = source.Image();

    Cls_ColorPicker s;
    s.Init(10, 8);
    s.Cls(kGreen);
    // A width and height of 0 stand for the picture's own size. Its 6 x 4 pixels start at (2, 3);
    // the magenta half is skipped, so just its three red columns, 2 to 4 on the surface, cover the
    // green.
    s.PaintPicture(bitmap, 2, 3, 0, 0, 0, 0, SRCCOPY, kMagenta);
    expectRectangle(*s.hdc(), QRect(2, 3, 3, 4), kRed, kGreen);

    // Without a mask the whole bitmap is copied, the source offset taken into account.
    s.Cls(kGreen);
    // Copies a 4 x 2 piece starting at column 2, row 1 of the picture. Column 0 of the surface
    // thus shows picture column 2, the last red one, and column 1 shows column 3, which is
    // magenta. Column 4 lies past the width and stays green.
    s.PaintPicture(bitmap, 0, 0, 4, 2, 2, 1);
    EXPECT_EQ(at(*s.hdc(), 0, 0), kRed);
    EXPECT_EQ(at(*s.hdc(), 1, 1), kMagenta);
    EXPECT_EQ(at(*s.hdc(), 4, 0), kGreen);
}

TEST(ClsColorPickerPictures, PaintPictureOfAnIconAtItsSizeAndScaled) {
    Cls_ColorPicker arrow;
    drawArrow(arrow);
    const Picture icon = arrow.ExtractIcon(kMagenta);
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        Cls_ColorPicker s;
        s.Init(70, 20);
        s.Cls(kGreen);
        // Transparency comes from the icon itself, so the mask colour passed here must make no
        // difference. At scale 2 each icon pixel becomes a block of 2 x 2, which the division of x
        // and y by the scale undoes in the check below.
        s.PaintPicture(icon, 5, 3, 29 * scale, 7 * scale, 0, 0, SRCCOPY, kRed);
        for (int y = 0; y < 7 * scale; ++y) {
            for (int x = 0; x < 29 * scale; ++x) {
                ASSERT_EQ(at(*s.hdc(), 5 + x, 3 + y),
                          arrowPixelIsBlack(x / scale, y / scale) ? 0 : kGreen)
                    << x << ", " << y;
            }
        }
        // The loop looks just inside the icon's area; this makes sure that nothing is drawn past
        // its right and bottom edges. The arrow's own last pixel, (28, 6), is black and marks that
        // corner.
        EXPECT_EQ(drawnArea(*s.hdc(), kGreen).bottomRight(),
                  QPoint(5 + 29 * scale - 1, 3 + 7 * scale - 1));
    }
}

TEST(ClsColorPickerPictures, PaintPictureOfNothingAndWithoutASurface) {
    Cls_ColorPicker s;
    s.Init(4, 4);
    s.PaintPicture(Picture{}, 0, 0, 4, 4);
    expectRectangle(*s.hdc(), {}, 0, 0);

    Cls_ColorPicker source;
    source.Init(300, 302);
    source.Cls(kRed);
    Cls_ColorPicker fresh;
    // Painting on a surface that was never created creates it at the picture's size. 302 pixels
    // are 7990 HiMetric units, which are 301.98 pixels again, so a size that was cut off instead
    // of rounded would lose a row.
    fresh.PaintPicture(source.Image());
    ASSERT_TRUE(fresh.IsCreated());
    EXPECT_EQ(fresh.Width(), 300);
    EXPECT_EQ(fresh.Height(), 302);
    EXPECT_EQ(at(*fresh.hdc(), 299, 301), kRed);
}

namespace {

using pickertest::kMax;
using pickertest::kMin;

// The log entries of a procedure that carry the error number.
int entriesWithNumber(const testsupport::LogCapture& log, const QString& procedure, int number) {
    // The space and bracket after the number are part of the search, so looking for 6 does not
    // also count an error such as 62.
    const QStringList texts = log.texts();
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const QString& t) {
        return t.contains(procedure) && t.contains(u"Err:%1 ("_s.arg(number));
    }));
}

// A 4 x 4 surface of one grey, to see what a call changes.
void greySurface(Cls_ColorPicker& s) {
    // Grey differs from the 0 of a new surface and from the colours drawn in these tests, so both
    // a stray pixel and a wiped surface show up.
    s.Init(4, 4);
    s.Cls(0x3C3C3C);
}

// A 24-bit bottom-up buffer of w x h pixels, each with its own colour.
QByteArray numberedPixels(int w, int h) {
    // Rows are rounded up to a multiple of 4 bytes: 6 pixels take 18 bytes and get a stride of 20.
    const int stride = (w * 3 + 3) / 4 * 4;
    QByteArray bits(stride * h, '\0');
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            // The blue byte, row * 16 + x, is different for each pixel as long as width and height
            // stay within 16, so a pixel read from the wrong place is noticed.
            bits[row * stride + x * 3] = static_cast<char>(row * 16 + x);
            bits[row * stride + x * 3 + 1] = static_cast<char>(x * 20);
            bits[row * stride + x * 3 + 2] = static_cast<char>(200 - row);
        }
    }
    return bits;
}

} // namespace

TEST(ClsColorPickerSizes, SetDIBitsOfSizesPastLongDrawsNothingAndIsLogged) {
    const struct {
        int32_t width, height;
    } kCases[] = {
        {753285950, 1},  // three times the width wraps to a negative row length
        {1431655766, 1}, // three times the width wraps to 2: a row of 4 bytes
        {kMax, kMax},
        {1, kMax},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Cls_ColorPicker s;
        greySurface(s);
        testsupport::LogCapture log;
        // The 16 bytes matter for the second case: a row length wrapped to 4 would make this
        // buffer look long enough, and the copy would read far past its end. The size must
        // therefore be worked out in a wider type and refused.
        s.SetDIBits(0, 0, c.width, c.height, QByteArray(16, '\x7F'));
        expectRectangle(*s.hdc(), {}, 0, 0x3C3C3C);
        EXPECT_EQ(entriesOf(log, u"Cls_ColorPicker:SetDIBits"_s), 1);
        EXPECT_EQ(entriesWithNumber(log, u"Cls_ColorPicker:SetDIBits"_s, 9), 1)
            << log.texts().join(u'\n').toStdString();
    }
}

TEST(ClsColorPickerSizes, SetDIBitsReadsWhatLandsOnTheSurface) {
    constexpr int W = 6;
    constexpr int H = 5;
    const QByteArray bits = numberedPixels(W, H);
    // What the buffer shows when the whole of it lands: the reference.
    Cls_ColorPicker whole;
    whole.Init(W, H);
    whole.SetDIBits(0, 0, W, H, bits);
    // The surface is 4 x 4. At (-2, -1) its corner shows picture pixel (2, 1), and at (-5, -4)
    // just the picture's last pixel lands on it. (-6, 0) and (4, 0) miss it by a single column.
    // The kMin and kMax places are far off, where adding the width or subtracting the place can
    // leave the 32-bit range.
    const QPoint kPlaces[] = {{0, 0}, {-2, -1},     {1, 2},    {3, 3},    {-5, -4},  {-6, 0},
                              {4, 0}, {kMin, kMin}, {kMax, 0}, {0, kMax}, {kMin, 0}, {kMax, kMax}};
    for (const QPoint& at : kPlaces) {
        SCOPED_TRACE(testing::Message() << at.x() << ", " << at.y());
        Cls_ColorPicker s;
        greySurface(s);
        testsupport::LogCapture log;
        s.SetDIBits(at.x(), at.y(), W, H, bits);
        EXPECT_FALSE(log.errorLogged());
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Widened first, because x - kMin doesn't fit in 32 bits.
                const int64_t u = int64_t{x} - at.x();
                const int64_t v = int64_t{y} - at.y();
                const bool inside = u >= 0 && u < W && v >= 0 && v < H;
                // The loop variable is also called `at`, so the pixel reader has to be named
                // through the global scope.
                const int32_t expected =
                    inside ? ::at(*whole.hdc(), static_cast<int>(u), static_cast<int>(v))
                           : 0x3C3C3C;
                ASSERT_EQ(::at(*s.hdc(), x, y), expected) << x << ", " << y;
            }
        }
    }
}

TEST(ClsColorPickerSizes, RectanglesPastLongDrawWhatFallsOnTheSurface) {
    // Each call against the same call with its far edges brought in to just off the surface:
    // the pixels on the surface are the same, and nothing is logged.
    struct Case {
        const char* name;
        std::function<void(Cls_ColorPicker&)> far;
        std::function<void(Cls_ColorPicker&)> near;
        // False when the call is expected to leave the surface as it was.
        bool draws = true;
    };
    // The near edges, such as -5 and 9, lie outside the 4 x 4 surface, so no edge line is drawn
    // where the far call has none. For the dots the near corner is (-5, -6) because kMin + 1 is
    // odd and kMin even: the checkerboard keeps its phase even if it is counted from the corner.
    // In "inner ring" the top of -1 puts the inner ring's upper line on row 0.
    const Case kCases[] = {
        {"FillRect", [](Cls_ColorPicker& s) { s.FillRect(kMin, kMin, kMax, kMax, kRed); },
         [](Cls_ColorPicker& s) { s.FillRect(-5, -5, 9, 9, kRed); }},
        {"FillRect, rows", [](Cls_ColorPicker& s) { s.FillRect(kMin, 1, kMax, 3, kRed); },
         [](Cls_ColorPicker& s) { s.FillRect(-5, 1, 9, 3, kRed); }},
        {"FillRect, dots",
         [](Cls_ColorPicker& s) { s.FillRect(kMin + 1, kMin, kMax, kMax, -1, s.DotBrush()); },
         [](Cls_ColorPicker& s) { s.FillRect(-5, -6, 9, 9, -1, s.DotBrush()); }},
        {"FrameRect", [](Cls_ColorPicker& s) { s.FrameRect(kMin, 1, kMax, 3, kGreen); },
         [](Cls_ColorPicker& s) { s.FrameRect(-5, 1, 9, 3, kGreen); }},
        {"FrameRect, columns", [](Cls_ColorPicker& s) { s.FrameRect(1, kMin, 3, kMax, kGreen); },
         [](Cls_ColorPicker& s) { s.FrameRect(1, -5, 3, 9, kGreen); }},
        {"DrawEdge", [](Cls_ColorPicker& s) { s.DrawEdge(kMin, 1, kMax, 3, 5, 15); },
         [](Cls_ColorPicker& s) { s.DrawEdge(-5, 1, 9, 3, 5, 15); }},
        {"DrawEdge, turned over", [](Cls_ColorPicker& s) { s.DrawEdge(kMax, kMax, kMin, 2, 10); },
         [](Cls_ColorPicker& s) { s.DrawEdge(kMax, kMax, 0, 2, 10); }, false},
        {"DrawEdge, inner ring", [](Cls_ColorPicker& s) { s.DrawEdge(kMin, -1, kMax, 3, 4, 15); },
         [](Cls_ColorPicker& s) { s.DrawEdge(-5, -1, 9, 3, 4, 15); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Cls_ColorPicker far;
        greySurface(far);
        Cls_ColorPicker near;
        greySurface(near);
        testsupport::LogCapture log;
        c.far(far);
        c.near(near);
        EXPECT_FALSE(log.errorLogged());
        EXPECT_EQ(*far.hdc(), *near.hdc());
        Cls_ColorPicker untouched;
        greySurface(untouched);
        // Two calls that both failed to draw would also give equal images; comparing with an
        // untouched surface rules that out, or confirms it where nothing should be drawn.
        EXPECT_EQ(*far.hdc() != *untouched.hdc(), c.draws);
    }
}

TEST(ClsColorPickerSizes, EllipsesPastWhatCanBeTracedAreLogged) {
    const struct {
        int32_t left, top, right, bottom;
        int errors;
    } kCases[] = {
        {kMin, kMin, kMax, kMax, 1}, // over the surface: drawn nowhere, logged
        {0, kMin, 3, kMax, 1},
        {100, 100, kMax, kMax, 0}, // off the surface: nothing to draw
        {kMin, kMin, -5, -5, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom);
        Cls_ColorPicker s;
        greySurface(s);
        testsupport::LogCapture log;
        s.DrawEllipse(c.left, c.top, c.right, c.bottom, kWhite);
        expectRectangle(*s.hdc(), {}, 0, 0x3C3C3C);
        // The size alone is no error. The last case is as good as endless too, but it ends at -5
        // and never meets the surface, so it is passed over silently; the first two do reach the
        // surface and are logged once. The surface stays grey in all four.
        EXPECT_EQ(entriesWithNumber(log, u"Cls_ColorPicker:DrawEllipse"_s, 6), c.errors);
    }
}

TEST(ClsColorPickerSizes, PaintPictureAtPlacesPastLongCopiesWhatBothHold) {
    Cls_ColorPicker source;
    source.Init(6, 5);
    source.SetDIBits(0, 0, 6, 5, numberedPixels(6, 5));
    const Picture bitmap = source.Image();
    // Just the second case puts pixels on the surface: from (-1, -2), surface pixel (0, 0) shows
    // picture pixel (1, 2). In the first, kMin + kMax is -1, so the copied area ends left of the
    // surface; in the others the place or the source offset leaves no common pixel.
    const struct {
        int32_t xDest, yDest, nWidth, nHeight, xSrc, ySrc;
    } kCases[] = {
        {kMin, kMin, kMax, kMax, kMin, kMin},
        {-1, -2, kMax, kMax, 0, 0},
        {kMax, kMax, kMax, kMax, 0, 0},
        {0, 0, kMax, kMax, kMax, kMax},
        {2, 1, kMax, 1, kMin, 0},
        {-3, 0, kMax, kMax, kMin + 2, 0},
    };
    // -1 copies plainly and magenta copies with a mask. The picture has no magenta pixel, as its
    // red never exceeds 200, so the same result is expected both ways.
    for (const int32_t mask : {-1, kMagenta}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.xDest << ", " << c.yDest << " from " << c.xSrc
                                            << ", " << c.ySrc << " mask " << mask);
            Cls_ColorPicker s;
            greySurface(s);
            testsupport::LogCapture log;
            s.PaintPicture(bitmap, c.xDest, c.yDest, c.nWidth, c.nHeight, c.xSrc, c.ySrc, SRCCOPY,
                           mask);
            EXPECT_FALSE(log.errorLogged());
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    const int64_t u = int64_t{x} - c.xDest + c.xSrc;
                    const int64_t v = int64_t{y} - c.yDest + c.ySrc;
                    // A pixel is copied when it lies in the target rectangle and its source lies
                    // in the 6 x 5 picture. The width is compared with a difference rather than
                    // added to xDest, since the sum could pass the 32-bit range.
                    const bool copied = x - int64_t{c.xDest} < c.nWidth &&
                                        y - int64_t{c.yDest} < c.nHeight && x >= c.xDest &&
                                        y >= c.yDest && u >= 0 && u < 6 && v >= 0 && v < 5;
                    const int32_t expected =
                        copied ? at(bitmap.image, static_cast<int>(u), static_cast<int>(v))
                               : 0x3C3C3C;
                    ASSERT_EQ(at(*s.hdc(), x, y), expected) << x << ", " << y;
                }
            }
        }
    }
    // An icon stretched over the surface: drawn within the range that Qt scales exactly, and
    // logged past it; one that misses the surface has nothing to draw.
    Cls_ColorPicker iconSurface;
    iconSurface.Init(2, 2);
    iconSurface.Cls(kRed);
    const Picture icon = iconSurface.ExtractIcon(kMagenta);
    const struct {
        int32_t x, y, w, h;
        bool drawn;
        int errors;
    } kIcons[] = {
        {-1000, -1000, 16000000, 16000000, true, 0},
        {-1000000, -1000000, kMax, kMax, false, 1},
        {kMin, kMin, kMax, kMax, false, 0},
        {4, 0, kMax, kMax, false, 0},
    };
    for (const auto& c : kIcons) {
        SCOPED_TRACE(testing::Message() << "icon at " << c.x << ", " << c.y);
        Cls_ColorPicker s;
        greySurface(s);
        testsupport::LogCapture log;
        s.PaintPicture(icon, c.x, c.y, c.w, c.h);
        expectRectangle(*s.hdc(), QRect(0, 0, 4, 4), c.drawn ? kRed : 0x3C3C3C, 0);
        EXPECT_EQ(entriesWithNumber(log, u"Cls_ColorPicker:PaintPicture"_s, 6), c.errors);
    }
}

namespace {

// The pixels that a line drawn with the surface's initial pen leaves on a w x h surface.
QImage lineOn(int w, int h, QPoint from, QPoint to, const std::optional<QPen>& pen = {}) {
    Cls_ColorPicker s;
    s.Init(w, h);
    // A pen comes with the colour -1, so that the pen decides how the line looks.
    const int32_t colour = pen ? -1 : kWhite;
    if (from.x() < 0) {
        // A negative start continues from the last end: one is put there without drawing.
        s.setDrawMode(11);
        // Mode 11 leaves the destination unchanged, so this line moves the current position and
        // paints nothing. Mode 13 has to be back before the real line, or that one would be
        // invisible too.
        s.DrawLine(0, 0, from.x(), from.y());
        s.setDrawMode(13);
        s.DrawLine(-1, 0, to.x(), to.y(), colour, pen);
    } else {
        s.DrawLine(from.x(), from.y(), to.x(), to.y(), colour, pen);
    }
    // Returned as a copy, because the surface and its image end with this function.
    return s.hdc()->copy();
}

} // namespace

TEST(ClsColorPickerSizes, ALineDrawsOnTheSurfaceWhatItsWholeLengthWould) {
    // Lines that run off a 7 x 5 surface, against the same line drawn whole on a surface that
    // holds it and cut to the same place.
    std::mt19937 random(20261214);
    // With the offset of 64 the coordinates become 4 to 124. They fit on the 128 x 128 surface and
    // are never negative, so the whole line is drawn in one piece and never by continuing. The
    // fixed seed repeats the same lines from run to run.
    std::uniform_int_distribution<int> coordinate(-60, 60);
    constexpr int kOffset = 64;
    for (int i = 0; i < 400; ++i) {
        const QPoint from(coordinate(random), coordinate(random));
        const QPoint to(coordinate(random), coordinate(random));
        SCOPED_TRACE(testing::Message()
                     << from.x() << ", " << from.y() << " to " << to.x() << ", " << to.y());
        const QImage whole = lineOn(2 * kOffset, 2 * kOffset, from + QPoint(kOffset, kOffset),
                                    to + QPoint(kOffset, kOffset));
        // A line cut at the surface's edge and started afresh there would round differently and
        // shift some pixels. The comparison demands the pixels of the full line, not merely a
        // similar one.
        ASSERT_EQ(lineOn(7, 5, from, to), whole.copy(kOffset, kOffset, 7, 5));
    }
}

TEST(ClsColorPickerSizes, ALineCostsWhatTheSurfaceShows) {
    // Lines of up to 2^32 pixels against a short line through the same whole points, with the
    // same slope and direction: their pixels on the surface are the same. The 400,000,000-pixel
    // line returns at once instead of storing every pixel first.
    constexpr int S = 100000000;
    const QPen wide(QColor(Qt::white), 3);
    // The first line runs from (-2S, -S) to (2S, S), two columns for each row, through (0, 0); so
    // does the short one from (-2, -1) to (6, 3). Short ends lie off the 4 x 4 surface, so the
    // left-out end point can't show. The wide pen runs along row -1 but is 3 pixels thick, so it
    // still reaches row 0.
    const struct {
        const char* name;
        QPoint from, to, shortFrom, shortTo;
        std::optional<QPen> pen;
    } kCases[] = {
        {"400,000,000 pixels", {-2 * S, -S}, {2 * S, S}, {-2, -1}, {6, 3}, {}},
        {"the same, backwards", {2 * S, S}, {-2 * S, -S}, {6, 3}, {-2, -1}, {}},
        {"steep", {S, -2 * S}, {-S, 2 * S}, {1, -2}, {-2, 4}, {}},
        {"diagonal of 2^32", {kMin, kMin}, {kMax, kMax}, {-1, -1}, {5, 5}, {}},
        {"row of 2^32", {kMax, 2}, {kMin, 2}, {6, 2}, {-3, 2}, {}},
        {"column of 2^32", {1, kMin}, {1, kMax}, {1, -1}, {1, 9}, {}},
        {"wide pen just off the surface", {-S, -1}, {S, -1}, {-9, -1}, {9, -1}, wide},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        const QImage drawn = lineOn(4, 4, c.from, c.to, c.pen);
        EXPECT_FALSE(log.errorLogged());
        EXPECT_EQ(drawn, lineOn(4, 4, c.shortFrom, c.shortTo, c.pen));
        // A line from a point to itself leaves the surface blank, so this fails if both lines
        // above drew nothing and were equal for that reason.
        EXPECT_NE(drawn, lineOn(4, 4, {}, {}, c.pen)) << "nothing drawn";
    }
}

TEST(ClsColorPickerSizes, AFontSizePastALongIsLoggedAndKeepsTheDefaultHeight) {
    const auto heightWith = [](double size, int expectedErrors) {
        Cls_ColorPicker s;
        s.Init(4, 4);
        FontDescription d;
        d.Name = u"DejaVu Sans"_s;
        d.Size = size;
        // Set up after Init and before setFont, so that just the entries of setting the font are
        // counted.
        testsupport::LogCapture log;
        s.setFont(d);
        EXPECT_EQ(entriesWithNumber(log, u"Cls_ColorPicker:Font"_s, 6), expectedErrors) << size;
        return s.FontHeight();
    };
    // A size of 0 raises no error and gives the default height, which serves as the reference for
    // the sizes that fail.
    const int32_t defaultHeight = heightWith(0, 0);
    EXPECT_GT(defaultHeight, 0);
    // 2e9 itself still fits in 32 bits, but at 96 pixels to 72 points it comes to about 2.67e9
    // pixels, past 2147483647. The check therefore has to be on the converted height, not on the
    // size given.
    for (const double size : {1e300, -1e300, 2e9}) {
        EXPECT_EQ(heightWith(size, 1), defaultHeight) << size;
    }
}

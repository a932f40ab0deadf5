#include <QImage>
#include <QPen>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "colourpicker/cls_color_picker.h"
#include "colourpicker/gradient_accel.h"
#include "colourpicker/gradient_renderers.h"
#include "colourpicker/picker_state.h"
#include "common/errors.h"
#include "log_capture.h"
#include "picker_checks.h"

using namespace colourpicker;

// Random calls of the drawing surface's members and of the renderers, with coordinates and sizes
// anywhere in 32 bits on small surfaces. Under the address sanitizer every allocation is
// watched: none may pass what a small surface and Qt's painting need, whatever the sizes asked.

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

#if defined(__SANITIZE_ADDRESS__)
void onMalloc(const volatile void*, size_t size) {
    if (g_watching.load(std::memory_order_relaxed)) {
        size_t seen = g_largest.load(std::memory_order_relaxed);
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
}

void onFree(const volatile void*) {}

const bool g_hooked = [] {
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    return true;
}();
#endif

using pickertest::kMax;
using pickertest::kMin;
// The largest surface side the run makes.
constexpr int kSide = 40;
// Far above what a surface of kSide x kSide and one painter on it allocate, far below what any
// size of the run would cost if it were allocated.
constexpr size_t kLargestAllocation = size_t{4} << 20;

class Inputs {
public:
    // The same start always draws the same calls, so a failure can be replayed.
    explicit Inputs(uint32_t start)
        : m_random(start) {}

    // Near the surface, at the 32-bit limits and the sums that wrap there, or anywhere.
    int32_t coordinate() {
        static constexpr int32_t kEdges[] = {kMin,      kMin + 1,   kMax,          kMax - 1,
                                             kMax - 2,  kMax - 3,   1 << 30,       -(1 << 30),
                                             753285950, 1431655766, 715827882,     -715827883,
                                             1 << 24,   -(1 << 24), (1 << 24) + 1, 0};
        switch (pick(4)) {
        case 0:
            return kEdges[pick(std::size(kEdges))];
        case 1:
            return static_cast<int32_t>(m_random());
        default:
            return static_cast<int32_t>(pick(2 * kSide + 21)) - kSide - 10;
        }
    }

    double number() {
        static constexpr double kEdges[] = {0,
                                            100,
                                            101,
                                            202,
                                            250,
                                            1e6,
                                            -1,
                                            -1e6,
                                            1e300,
                                            -1e300,
                                            std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::quiet_NaN()};
        if (pick(3) == 0) {
            return kEdges[pick(std::size(kEdges))];
        }
        return std::uniform_real_distribution<double>(-500, 500)(m_random);
    }

    int side() { return static_cast<int>(pick(kSide + 1)); }
    bool chance() { return pick(2) == 0; }
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

    QByteArray bytes() {
        QByteArray b(static_cast<qsizetype>(pick(4 * kSide * kSide)), '\0');
        for (char& c : b) {
            c = static_cast<char>(m_random());
        }
        return b;
    }

private:
    std::mt19937 m_random;
};

Picture randomPicture(Inputs& in) {
    QImage image(1 + in.side(), 1 + in.side(), QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, in.chance() ? 255 : 0));
    switch (in.pick(3)) {
    case 0:
        return Cls_ColorPicker::BitmapToPicture(image.convertToFormat(QImage::Format_RGB32));
    case 1:
        return Cls_ColorPicker::IconToPicture(image);
    default:
        return {};
    }
}

// One call of a surface member with random arguments.
void callSurface(Cls_ColorPicker& s, Inputs& in) {
    const auto c = [&] { return in.coordinate(); };
    const int32_t colour = in.chance() ? -1 : static_cast<int32_t>(in.pick(0x1000000));
    switch (in.pick(14)) {
    case 0:
        s.FillRect(c(), c(), c(), c(), colour, in.chance() ? s.DotBrush() : std::nullopt);
        break;
    case 1:
        s.FrameRect(c(), c(), c(), c(), colour, s.DotBrush());
        break;
    case 2:
        s.DrawEdge(c(), c(), c(), c(), static_cast<int32_t>(in.pick(16)),
                   static_cast<int32_t>(in.pick(16)));
        break;
    case 3:
        s.DrawEllipse(c(), c(), c(), c(), colour);
        break;
    case 4:
    case 5:
        s.DrawLine(c(), c(), c(), c(), colour,
                   QPen(QColor(Qt::red), static_cast<qreal>(in.pick(6))));
        break;
    case 6:
        s.SetDIBits(c(), c(), c(), c(), in.bytes(), in.chance() ? SRCCOPY : SRCINVERT);
        break;
    case 7:
        s.SetDIBits(c(), c(), in.side(), in.side(), in.bytes());
        break;
    case 8:
        s.PaintPicture(randomPicture(in), c(), c(), c(), c(), c(), c(), SRCCOPY,
                       in.chance() ? -1 : 0x1EC80A);
        break;
    case 9:
        s.PaintPicture(randomPicture(in), c(), c());
        break;
    case 10:
        s.Cls(colour);
        break;
    case 11:
        s.setDrawMode(c());
        break;
    case 12:
        if (const Picture icon = s.ExtractIcon(colour); !icon.isNothing()) {
            EXPECT_EQ(icon.image.size(), s.hdc()->size());
        }
        break;
    default:
        s.setBackColor(c());
        s.setForeColor(c());
        break;
    }
}

// One renderer or small routine with random arguments on a small random state.
void callRenderer(Inputs& in) {
    PickerState state;
    fillWebSafeTable(state);
    state.PvBWebSafe = in.chance();
    state.PvLRectWidth = in.side();
    state.PvLRectHeight = in.side();
    state.PvLBarHeight = in.side();
    state.PvLSectorWidth = static_cast<int32_t>(in.pick(12));
    const THsb hsb{in.number(), in.number(), in.number()};
    const auto channel = static_cast<int32_t>(in.pick(5)) - 1;
    Picture p;
    switch (in.pick(14)) {
    case 0:
        p = PvCreateBarHue(state);
        break;
    case 1:
        p = PvCreateBarSaturation(state, in.number(), in.number());
        break;
    case 2:
        p = PvCreateBarBrightness(state, in.number(), in.number());
        break;
    case 3:
        p = PvCreateBarRGB(state, channel);
        break;
    case 4:
        p = PvCreateRectHue(state, hsb);
        break;
    case 5:
        p = PvCreateRectSaturation(state, in.number());
        break;
    case 6:
        p = PvCreateRectBrightness(state, in.number());
        break;
    case 7:
        p = PvCreateRectRGB(state, in.coordinate(), channel);
        break;
    case 8:
        p = PvCreateRectRGBAccel(state, in.coordinate(), channel);
        break;
    case 9:
        p = PvCreateRectHueAccel(state, hsb);
        break;
    case 10:
        p = PvCreateRectBrightnessAccel(state, in.number());
        break;
    case 11:
        p = PvCreateRectSaturationAccel(state, in.number());
        break;
    case 12: {
        const int32_t n = in.coordinate();
        const int32_t padded = PvPadScanline(n);
        EXPECT_TRUE(padded == 0 || (padded % 4 == 0 && padded >= n && padded - n < 4)) << n;
        PvDWord(in.coordinate());
        EXPECT_LE(PvHex(in.coordinate(), in.coordinate()).size(), 8);
        return;
    }
    default:
        try {
            // Beyond a Long the conversion raises Overflow, as the system's does.
            pixelsToHiMetric(in.coordinate());
        } catch (const common::Error& e) {
            EXPECT_EQ(e.number(), common::err::Overflow);
        }
        return;
    }
    // A picture is the state's size or nothing.
    if (!p.isNothing() && !p.image.isNull()) {
        EXPECT_LE(p.image.width(), kSide);
        EXPECT_LE(p.image.height(), kSide);
    }
}

} // namespace

TEST(ColourPickerRandomInputs, SizesAnywhereIn32BitsCostWhatTheSurfaceHolds) {
    // Three fixed sequences of calls: each replays the same way on every run.
    for (const uint32_t start : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "sequence " << start);
        // The many refusals fill the log lists: each sequence starts them empty.
        testsupport::LogCapture log;
        Inputs in(start);
        Cls_ColorPicker surface;
        QImage lent;
        g_largest = 0;
        g_watching = true;
        for (int i = 0; i < 1500; ++i) {
            if (i % 100 == 0) {
                // A new surface: its own, lent, or none.
                switch (in.pick(3)) {
                case 0:
                    surface.Init(in.side(), in.side());
                    break;
                case 1:
                    lent = QImage(in.side(), in.side(), QImage::Format_RGB32);
                    lent.fill(Qt::gray);
                    surface.Init(lent.width(), lent.height(), nullptr, &lent);
                    break;
                default:
                    surface.Destroy();
                    break;
                }
            }
            const bool created = surface.IsCreated();
            const QSize size = created ? surface.hdc()->size() : QSize();
            if (in.pick(4) == 0) {
                callRenderer(in);
            } else {
                callSurface(surface, in);
            }
            // Drawing never makes a created surface anew.
            if (created) {
                ASSERT_EQ(surface.hdc()->size(), size) << i;
            }
        }
        g_watching = false;
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_LE(g_largest.load(), kLargestAllocation);
        RecordProperty("largest_allocation_" + std::to_string(start),
                       std::to_string(g_largest.load()));
#endif
    }
}

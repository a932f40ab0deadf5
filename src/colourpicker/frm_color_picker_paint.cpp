/*
 * Decides when each mode's field and bar pictures are rebuilt, and composes the window's
 * persistent image from them. A mode routine compares the new colour with its entry in PvACache,
 * stores it, and passes setModeCurrent the stale flags and two builders. The resulting pictures
 * land in PvPicRect and PvPicBar, which PvPaintForm draws into m_image with the frames, the marker
 * and the arrow. The mode routine must therefore run before the painting, or the old pictures are
 * drawn.
 */
#include "colourpicker/frm_color_picker.h"
#include "colourpicker/gradient_renderers.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;
using namespace colourpicker;

namespace {

// The image controls' places, as the painting measures from them.
constexpr int kImgRectLeft = 8;
constexpr int kImgRectTop = 4;
constexpr int kImgBarLeft = 312;
constexpr int kImgBarTop = 4;

// Rounds a product before the caller's integer division, which then truncates: with W = 255 and S
// = 50, 12750 / 100 gives offset 127.
int32_t whole(double value) {
    return static_cast<int32_t>(common::roundHalfEven(value));
}

} // namespace

// Field and bar are built in separate steps, so a failure in one still lets the other be built. A
// builder that raises leaves the earlier picture in the cache, and that one is shown. The builders
// run before this returns, so they may capture the caller's arguments by reference.
void FrmColorPicker::setModeCurrent(const QString& routine, int index, bool webSafe,
                                    bool fieldKeyChanged, bool barKeyChanged,
                                    const std::function<Picture()>& field,
                                    const std::function<Picture()>& bar) {
    common::ErrorScope scope(u"FrmColorPicker:"_s + routine, -1);
    TModeCache& cache = PvACache[static_cast<size_t>(index)];
    const bool webSafeChanged = cache.WebSafe != webSafe;
    scope.step([&] {
        if (!PvCheckDimensions(cache.Rect, state.PvLRectWidth, state.PvLRectHeight) ||
            fieldKeyChanged || webSafeChanged) {
            cache.Rect = field();
        }
    });
    scope.step([&] {
        if (!PvCheckDimensions(cache.Bar, kBarWidth, state.PvLBarHeight) || barKeyChanged ||
            webSafeChanged) {
            cache.Bar = bar();
        }
    });
    cache.WebSafe = state.PvBWebSafe;
    PvPicRect = cache.Rect;
    PvPicBar = cache.Bar;
}

void FrmColorPicker::PvSetHueCurrent(const THsb& hsb, bool webSafe) {
    TModeCache& cache = PvACache[0];
    // The keys must be compared before the next line overwrites them. The hue bar takes no colour,
    // so only its size or the web-safe setting makes it stale.
    const bool fieldKey = !PvIsEqualHsb(cache.Hsb, hsb);
    cache.Hsb = hsb;
    setModeCurrent(
        u"PvSetHueCurrent"_s, 0, webSafe, fieldKey, false,
        [&] { return PvCreateRectHue(state, hsb); }, [&] { return PvCreateBarHue(state); });
}

void FrmColorPicker::PvSetSaturationCurrent(const THsb& hsb, bool webSafe) {
    TModeCache& cache = PvACache[1];
    // Field and bar depend on separate components: a drag over the field changes H and B, which
    // rebuilds the bar but keeps the field.
    const bool fieldKey = cache.Hsb.S != hsb.S;
    const bool barKey = cache.Hsb.H != hsb.H || cache.Hsb.B != hsb.B;
    cache.Hsb = hsb;
    setModeCurrent(
        u"PvSetSaturationCurrent"_s, 1, webSafe, fieldKey, barKey,
        [&] { return PvCreateRectSaturation(state, hsb.S); },
        [&] { return PvCreateBarSaturation(state, hsb.H, hsb.B); });
}

void FrmColorPicker::PvSetBrightnessCurrent(const THsb& hsb, bool webSafe) {
    TModeCache& cache = PvACache[2];
    const bool fieldKey = cache.Hsb.B != hsb.B;
    const bool barKey = cache.Hsb.H != hsb.H || cache.Hsb.S != hsb.S;
    cache.Hsb = hsb;
    setModeCurrent(
        u"PvSetBrightnessCurrent"_s, 2, webSafe, fieldKey, barKey,
        [&] { return PvCreateRectBrightness(state, hsb.B); },
        [&] { return PvCreateBarBrightness(state, hsb.H, hsb.S); });
}

// The field is built for one fixed level of red, and the bar takes no colour at all. The last
// builder argument, 0 to 2, picks the channel, while the cache index is 3 to 5.
void FrmColorPicker::PvSetRedCurrent(const TRgb& rgb, bool webSafe) {
    TModeCache& cache = PvACache[3];
    const bool fieldKey = cache.Rgb.R != rgb.R;
    cache.Rgb = rgb;
    setModeCurrent(
        u"PvSetRedCurrent"_s, 3, webSafe, fieldKey, false,
        [&] { return PvCreateRectRGB(state, rgb.R, 0); }, [&] { return PvCreateBarRGB(state, 0); });
}

void FrmColorPicker::PvSetGreenCurrent(const TRgb& rgb, bool webSafe) {
    TModeCache& cache = PvACache[4];
    const bool fieldKey = cache.Rgb.G != rgb.G;
    cache.Rgb = rgb;
    setModeCurrent(
        u"PvSetGreenCurrent"_s, 4, webSafe, fieldKey, false,
        [&] { return PvCreateRectRGB(state, rgb.G, 1); }, [&] { return PvCreateBarRGB(state, 1); });
}

void FrmColorPicker::PvSetBlueCurrent(const TRgb& rgb, bool webSafe) {
    TModeCache& cache = PvACache[5];
    const bool fieldKey = cache.Rgb.B != rgb.B;
    cache.Rgb = rgb;
    setModeCurrent(
        u"PvSetBlueCurrent"_s, 5, webSafe, fieldKey, false,
        [&] { return PvCreateRectRGB(state, rgb.B, 2); }, [&] { return PvCreateBarRGB(state, 2); });
}

void FrmColorPicker::PvPaintForm() {
    common::ErrorScope scope(u"FrmColorPicker:PvPaintForm"_s, -1);
    Cls_ColorPicker s;
    s.Init(m_image.width(), m_image.height(), nullptr, &m_image);
    // The image persists between paintings, so clearing it removes the previous marker and arrow.
    scope.step([&] { s.Cls(platform::controls::kButtonFace); });
    scope.step([&] {
        // The frame starts 2 pixels outside the picture: left edge 6, inner frame 7, picture 8.
        const int32_t L = kImgRectLeft - 2;
        const int32_t T = kImgRectTop - 2;
        const int32_t R = L + state.PvLRectWidth + 4;
        const int32_t B = T + state.PvLRectHeight + 4;
        s.DrawEdge(L, T, R, B, 2, 15);
        s.FrameRect(L + 1, T + 1, R - 1, B - 1, 0);
        s.PaintPicture(PvPicRect, L + 2, T + 2, 0, 0, 0, 0, SRCCOPY, -1);
    });
    scope.step([&] {
        const int32_t L = kImgBarLeft + 2 - 2;
        const int32_t T = kImgBarTop - 2;
        const int32_t R = L + kBarWidth + 4;
        const int32_t B = T + state.PvLBarHeight + 4;
        s.DrawEdge(L, T, R, B, 2, 15);
        s.FrameRect(L + 1, T + 1, R - 1, B - 1, 0);
        s.PaintPicture(PvPicBar, L + 2, T + 2, 0, 0, 0, 0, SRCCOPY, -1);
    });
    const TRgb c = translatedRgb(state.PvLColor);
    // The 29-pixel arrow spans columns 307 to 335, just inside the 336 that repaintNow repaints;
    // moving it means changing that width too.
    const int32_t AX = kImgBarLeft + 2 - 7;
    const int32_t W = state.PvLRectWidth - 1;
    const int32_t Ht = state.PvLRectHeight - 1;
    const int32_t Hb = state.PvLBarHeight - 1;
    const THsb& hsb = state.PvTHsb;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t barOffset = 0;
    // Reverses the mappings of applyField and applyBar. Modes 0 to 2 read PvTHsb, not the colour,
    // because a grey fits every hue. The high end of the bar is at the top: hue 359 gives offset
    // 0, hue 0 gives Hb.
    switch (mode()) {
    case 0:
        offsetX = whole(W * hsb.S) / 100;
        offsetY = whole((100 - hsb.B) * Ht) / 100;
        barOffset = whole((359 - hsb.H) * Hb) / 359;
        break;
    case 1:
        offsetX = whole(W * hsb.H) / 359;
        offsetY = whole((100 - hsb.B) * Ht) / 100;
        barOffset = whole((100 - hsb.S) * Hb) / 100;
        break;
    case 2:
        offsetX = whole(W * hsb.H) / 359;
        offsetY = whole((100 - hsb.S) * Ht) / 100;
        barOffset = whole((100 - hsb.B) * Hb) / 100;
        break;
    case 3:
        offsetX = c.G * W / 255;
        offsetY = (255 - c.B) * Ht / 255;
        barOffset = (255 - c.R) * Hb / 255;
        break;
    case 4:
        offsetX = c.R * W / 255;
        offsetY = (255 - c.B) * Ht / 255;
        barOffset = (255 - c.G) * Hb / 255;
        break;
    case 5:
        offsetX = c.R * W / 255;
        offsetY = (255 - c.G) * Ht / 255;
        barOffset = (255 - c.B) * Hb / 255;
        break;
    default:
        break;
    }
    const int32_t MX = kImgRectLeft + offsetX;
    const int32_t MY = kImgRectTop + offsetY;
    // Centres the 7-pixel-high arrow on the bar's row: 3 pixels lie above it and 3 below.
    const int32_t AY = kImgBarTop + barOffset - 3;
    // A ring in the contrasting colour between two in its opposite.
    const double luma = 0.299 * c.R + 0.587 * c.G + 0.114 * c.B;
    // Pure green has luma 149.7 and gets a black middle ring; pure red, at 76.2, gets a white one.
    const int32_t contrast = luma > 127 ? 0 : 0xFFFFFF;
    scope.step([&] {
        s.DrawEllipse(MX - 3, MY - 3, MX + 3, MY + 3, 0xFFFFFF - contrast);
        s.DrawEllipse(MX - 4, MY - 4, MX + 4, MY + 4, contrast);
        s.DrawEllipse(MX - 5, MY - 5, MX + 5, MY + 5, 0xFFFFFF - contrast);
    });
    scope.step([&] { s.PaintPicture(state.PvPicArrow, AX, AY, 0, 0, 0, 0, SRCCOPY, -1); });
    s.Destroy();
}

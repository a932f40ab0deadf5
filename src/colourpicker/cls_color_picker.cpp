#include "colourpicker/cls_color_picker.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "colourpicker/colour_models.h"
#include "colourpicker/surface_pixels.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "common/twips.h"
#include "platform/win/sysinfo.h"

using namespace Qt::StringLiterals;

namespace colourpicker {

namespace {

constexpr int32_t kOpaque = 2;
constexpr int32_t kCopyPen = 13;
constexpr int32_t kWhite = 0xFFFFFF;
// The screen's vertical resolution that font sizes are taken at.
constexpr int kPixelsPerInch = 96;

// The description of a font as it resolves on this machine: face, pixel height, weight.
FontDescription describe(const QFont& font, int16_t charset) {
    const QFontInfo info(font);
    FontDescription d;
    d.Name = info.family();
    d.Bold = info.bold();
    d.Charset = charset;
    d.Italic = info.italic();
    d.Strikethrough = info.strikeOut();
    d.Underline = info.underline();
    d.Weight = static_cast<int16_t>(info.weight());
    // Sizes are kept to four decimals.
    d.Size = std::round(info.pixelSize() * 72.0 / kPixelsPerInch * 10000) / 10000;
    return d;
}

} // namespace

int32_t pixelsToHiMetric(int32_t pixels) {
    return common::toInt32(pixels * 2540.0 / kPixelsPerInch);
}

void Cls_ColorPicker::resetContext() {
    m_backColor = kWhite;
    m_backStyle = kOpaque;
    m_foreColor = 0;
    m_drawMode = kCopyPen;
    m_pen.reset();
    m_brush.reset();
    m_font = QApplication::font();
    m_charset = 0;
    m_position = QPoint(0, 0);
}

bool Cls_ColorPicker::Init(int32_t PixelWidth, int32_t PixelHeight,
                           const Cls_ColorPicker* hParentDC, QImage* hMemoryDC) {
    if (m_created) {
        Destroy();
    }
    m_width = PixelWidth;
    m_height = PixelHeight;
    if (hMemoryDC != nullptr) {
        m_target = hMemoryDC;
    } else {
        if (PixelWidth > 0 && PixelHeight > 0) {
            // Qt leaves the pixels of a new image undefined; a new bitmap is black.
            m_own = QImage(PixelWidth, PixelHeight, QImage::Format_RGB32);
            m_own.fill(Qt::black);
        } else {
            m_own = QImage();
        }
        m_target = &m_own;
    }
    m_created = true;
    resetContext();
    if (hParentDC != nullptr && hParentDC->IsCreated()) {
        setBackColor(hParentDC->BackColor());
        setForeColor(hParentDC->ForeColor());
        setBackStyle(hParentDC->BackStyle());
        if (const std::optional<FontDescription> font = hParentDC->Font()) {
            setFont(*font);
        }
    }
    return m_created;
}

void Cls_ColorPicker::Destroy() {
    if (!m_created) {
        return;
    }
    // A lent image stays its owner's, with the drawing; the surface forgets it.
    m_own = QImage();
    m_target = nullptr;
    m_created = false;
    resetContext();
}

int32_t Cls_ColorPicker::BackColor() const {
    return m_created ? m_backColor : 0;
}

void Cls_ColorPicker::setBackColor(int32_t NewValue) {
    if (m_created) {
        m_backColor = TranslateColor(NewValue) & kWhite;
    }
}

int32_t Cls_ColorPicker::BackStyle() const {
    return m_created ? m_backStyle : 0;
}

void Cls_ColorPicker::setBackStyle(int32_t NewValue) {
    // 1 transparent, 2 opaque; other modes are refused and the current one stays.
    if (m_created && (NewValue == 1 || NewValue == kOpaque)) {
        m_backStyle = NewValue;
    }
}

int32_t Cls_ColorPicker::ForeColor() const {
    return m_created ? m_foreColor : 0;
}

void Cls_ColorPicker::setForeColor(int32_t NewValue) {
    if (m_created) {
        m_foreColor = TranslateColor(NewValue) & kWhite;
    }
}

int32_t Cls_ColorPicker::DrawMode() const {
    return m_created ? m_drawMode : 0;
}

void Cls_ColorPicker::setDrawMode(int32_t dwValue) {
    // The sixteen binary raster operations; other values are refused.
    if (m_created && dwValue >= 1 && dwValue <= 16) {
        m_drawMode = dwValue;
    }
}

void Cls_ColorPicker::setPen(const std::optional<QPen>& lValue) {
    if (m_created) {
        m_pen = lValue;
    }
}

void Cls_ColorPicker::setBrush(const std::optional<FillBrush>& lValue) {
    if (m_created) {
        m_brush = lValue;
    }
}

std::optional<FontDescription> Cls_ColorPicker::Font() const {
    if (!m_created) {
        return std::nullopt;
    }
    return describe(m_font, m_charset);
}

void Cls_ColorPicker::setFont(const FontDescription& oValue) {
    if (!m_created) {
        return;
    }
    QFont font(oValue.Name);
    // The size in points, to four decimals, as a pixel height at the screen's resolution.
    // A size whose height does not fit a Long is logged; the font keeps its default height.
    common::ErrorScope scope(u"Cls_ColorPicker:Font"_s, -1);
    const double points = std::round(oValue.Size * 10000) / 10000;
    const int32_t pixels = scope.step(
        [points] {
            const int32_t height = common::toInt32(points * kPixelsPerInch / 72);
            if (height == INT32_MIN) {
                common::raise(common::err::Overflow);
            }
            return height < 0 ? -height : height;
        },
        int32_t{0});
    if (pixels > 0) {
        font.setPixelSize(pixels);
    }
    // Weight 0 asks for the default one.
    const int weight = oValue.Weight <= 0 ? 400 : std::min<int>(oValue.Weight, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(oValue.Italic);
    font.setUnderline(oValue.Underline);
    font.setStrikeOut(oValue.Strikethrough);
    m_font = font;
    m_charset = oValue.Charset;
}

int32_t Cls_ColorPicker::FontHeight() const {
    return m_created ? QFontMetrics(m_font).height() : 0;
}

int32_t Cls_ColorPicker::OsVersion() {
    if (m_osVersion == 0) {
        if (const std::optional<platform::win::OsVersion> v = platform::win::osVersion()) {
            m_osVersion = static_cast<int32_t>(v->major * 100 + v->minor);
        }
    }
    return m_osVersion;
}

int32_t Cls_ColorPicker::TranslateColor(int32_t clrColor) const {
    if (clrColor == -1) {
        return -1;
    }
    return translateColour(clrColor).value_or(0) & kWhite;
}

double Cls_ColorPicker::PvHM2Pix(double value) {
    return value * 1440 / 2540 / common::twips::kParPixel;
}

Picture Cls_ColorPicker::BitmapToPicture(const QImage& hBmp) {
    return Picture{.kind = PictureKind::Bitmap,
                   .image = hBmp,
                   .Width = pixelsToHiMetric(hBmp.width()),
                   .Height = pixelsToHiMetric(hBmp.height())};
}

Picture Cls_ColorPicker::IconToPicture(const QImage& hIcon) {
    if (hIcon.isNull()) {
        return {};
    }
    return Picture{.kind = PictureKind::Icon,
                   .image = hIcon,
                   .Width = pixelsToHiMetric(hIcon.width()),
                   .Height = pixelsToHiMetric(hIcon.height())};
}

Picture Cls_ColorPicker::Image() const {
    if (!m_created) {
        return {};
    }
    // The image is shared until either side draws: each picture keeps what it was given.
    return BitmapToPicture(*m_target);
}

Picture Cls_ColorPicker::ExtractIcon(int32_t clrMask) const {
    if (!m_created) {
        return {};
    }
    QImage icon = m_target->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < icon.width(); ++x) {
            if (colourValueOf(row[x]) == clrMask) {
                row[x] = 0;
            }
        }
    }
    return IconToPicture(icon);
}

void Cls_ColorPicker::SetDIBits(int32_t xDest, int32_t yDest, int32_t nWidth, int32_t nHeight,
                                const QByteArray& aBits, uint32_t dwRop) {
    common::ErrorScope scope(u"Cls_ColorPicker:SetDIBits"_s, -1);
    if (!drawable() || nWidth <= 0 || nHeight <= 0) {
        return;
    }
    // Sizes in 64 bits, and the buffer's length divided rather than the rows multiplied: no
    // width or height wraps past the test.
    const int64_t stride = paddedRowLength(nWidth);
    if (nHeight > aBits.size() / stride) {
        // Reading past the end of the buffer is never done: a short buffer draws nothing.
        scope.report(
            common::err::SubscriptOutOfRange,
            u"Le tableau de pixels est trop court pour %1 × %2 pixels."_s.arg(nWidth).arg(nHeight));
        return;
    }
    // Only the pixels that land on the surface are read: the image made costs no more than the
    // surface, whatever the buffer's size.
    const QRect area = visiblePart(xDest, yDest, int64_t{xDest} + nWidth, int64_t{yDest} + nHeight,
                                   m_target->size());
    QImage image;
    if (!area.isEmpty()) {
        image = QImage(area.size(), QImage::Format_RGB32);
        if (image.isNull()) {
            scope.report(common::err::OutOfMemory,
                         u"L'image de %1 × %2 pixels ne peut pas être créée."_s.arg(area.width())
                             .arg(area.height()));
            return;
        }
        // The buffer's first row is the bottom one; blue, green, red.
        const auto* bytes = reinterpret_cast<const uchar*>(aBits.constData());
        const int64_t left = area.left() - int64_t{xDest};
        for (int y = 0; y < area.height(); ++y) {
            const int64_t row = int64_t{nHeight} - 1 - (area.top() + y - int64_t{yDest});
            const uchar* in = bytes + stride * row + left * 3;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < area.width(); ++x, in += 3) {
                out[x] = qRgb(in[2], in[1], in[0]);
            }
        }
    }
    // An unknown raster operation is reported even when nothing lands on the surface.
    blit(image, 0, 0, area.left(), area.top(), area.width(), area.height(), dwRop, scope);
}

FontDescription Cls_ColorPicker::SystemIconFont() {
    return describe(QFontDatabase::systemFont(QFontDatabase::GeneralFont), 0);
}

FontDescription Cls_ColorPicker::SystemMenuFont() {
    return describe(QApplication::font("QMenu"), 0);
}

} // namespace colourpicker

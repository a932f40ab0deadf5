#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "colourpicker/cls_color_picker.h"
#include "colourpicker/surface_pixels.h"
#include "common/errors.h"
#include "common/numbers.h"

using namespace Qt::StringLiterals;

namespace colourpicker {

namespace {

constexpr int32_t kNop = 11;

// The system colours of the three-dimensional edges.
constexpr int32_t kShadow = static_cast<int32_t>(0x80000010u);
constexpr int32_t kHighlight = static_cast<int32_t>(0x80000014u);
constexpr int32_t kDarkShadow = static_cast<int32_t>(0x80000015u);
constexpr int32_t kLight = static_cast<int32_t>(0x80000016u);

// The binary raster operations of lines and outlines (pen P, destination D) as Qt's.
QPainter::CompositionMode modeOf(int32_t drawMode) {
    switch (drawMode) {
    case 1: // black
        return QPainter::RasterOp_ClearDestination;
    case 2: // not (P or D)
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3: // D and not P
        return QPainter::RasterOp_NotSourceAndDestination;
    case 4: // not P
        return QPainter::RasterOp_NotSource;
    case 5: // P and not D
        return QPainter::RasterOp_SourceAndNotDestination;
    case 6: // not D
        return QPainter::RasterOp_NotDestination;
    case 7: // P xor D
        return QPainter::RasterOp_SourceXorDestination;
    case 8: // not (P and D)
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9: // P and D
        return QPainter::RasterOp_SourceAndDestination;
    case 10: // not (P xor D)
        return QPainter::RasterOp_NotSourceXorDestination;
    case 12: // D or not P
        return QPainter::RasterOp_NotSourceOrDestination;
    case 14: // P or not D
        return QPainter::RasterOp_SourceOrNotDestination;
    case 15: // P or D
        return QPainter::RasterOp_SourceOrDestination;
    case 16: // white
        return QPainter::RasterOp_SetDestination;
    default: // 13, copy
        return QPainter::CompositionMode_SourceOver;
    }
}

// The copies of whole pixels that the surface knows.
std::optional<QPainter::CompositionMode> copyModeOf(uint32_t rop) {
    switch (rop) {
    case SRCCOPY:
        return QPainter::CompositionMode_Source;
    case SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    case SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case SRCINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    default:
        return std::nullopt;
    }
}

// The pixels of a line from its start up to, not including, its end, that lie within `keep`.
// The line steps along its major axis one pixel at a time, and at step k its minor axis has
// moved by k x minor / major rounded to the nearest, a half going on: the pixels of the classic
// integer stepping, in either direction. Steps outside `keep` along the major axis are skipped
// in one go, so a line costs what `keep` holds, whatever its length; the sums are unsigned
// 64-bit, which hold any product of two 32-bit spans.
std::vector<QPoint> linePixels(QPoint from, QPoint to, const QRect& keep) {
    std::vector<QPoint> points;
    const int64_t dx = int64_t{to.x()} - from.x();
    const int64_t dy = int64_t{to.y()} - from.y();
    const auto spanX = static_cast<uint64_t>(dx < 0 ? -dx : dx);
    const auto spanY = static_cast<uint64_t>(dy < 0 ? -dy : dy);
    const bool alongX = spanX >= spanY;
    const uint64_t major = alongX ? spanX : spanY;
    const uint64_t minor = alongX ? spanY : spanX;
    if (major == 0 || keep.isEmpty()) {
        return points;
    }
    const int64_t majorStart = alongX ? from.x() : from.y();
    const int64_t minorStart = alongX ? from.y() : from.x();
    const int64_t majorSign = (alongX ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorSign = (alongX ? dy : dx) < 0 ? -1 : 1;
    const int64_t majorLow = alongX ? keep.left() : keep.top();
    const int64_t majorHigh = (alongX ? keep.right() : keep.bottom()) + int64_t{1};
    const int64_t minorLow = alongX ? keep.top() : keep.left();
    const int64_t minorHigh = (alongX ? keep.bottom() : keep.right()) + int64_t{1};
    // The steps k in [0, major) whose major coordinate lies in [majorLow, majorHigh).
    int64_t first = 0;
    int64_t last = static_cast<int64_t>(major); // exclusive
    if (majorSign > 0) {
        first = std::max(first, majorLow - majorStart);
        last = std::min(last, majorHigh - majorStart);
    } else {
        first = std::max(first, majorStart - majorHigh + 1);
        last = std::min(last, majorStart - majorLow + 1);
    }
    if (first >= last) {
        return points;
    }
    // k x minor = quotient x major + remainder, carried from step to step.
    const auto k0 = static_cast<uint64_t>(first);
    uint64_t quotient = k0 * minor / major;
    uint64_t remainder = k0 * minor % major;
    for (int64_t k = first; k < last; ++k) {
        const uint64_t moved = quotient + (2 * remainder >= major ? 1 : 0);
        const int64_t m = minorStart + minorSign * static_cast<int64_t>(moved);
        if (m >= minorLow && m < minorHigh) {
            const int64_t M = majorStart + majorSign * k;
            points.emplace_back(static_cast<int>(alongX ? M : m), static_cast<int>(alongX ? m : M));
        }
        remainder += minor;
        if (remainder >= major) {
            remainder -= major;
            ++quotient;
        }
    }
    return points;
}

// Qt's raster engine traces outlines and scales images in fixed point: within this many
// pixels of the origin its results are exact.
constexpr int64_t kTracedRange = int64_t{1} << 24;

} // namespace

bool Cls_ColorPicker::withinTracedRange(const Rect& r) {
    return std::min({r.left, r.top, r.right, r.bottom}) >= -kTracedRange &&
           std::max({r.left, r.top, r.right, r.bottom}) <= kTracedRange;
}

bool Cls_ColorPicker::drawable() const {
    return m_created && !m_target->isNull();
}

Cls_ColorPicker::Rect Cls_ColorPicker::boundedRect(int32_t LeftX, int32_t TopY, int32_t RightX,
                                                   int32_t BottomY) const {
    return Rect{LeftX, TopY, RightX < LeftX ? m_width : RightX,
                BottomY < TopY ? m_height : BottomY};
}

QPen Cls_ColorPicker::currentPen() const {
    // A new surface draws with a black pen one pixel wide.
    return m_pen.value_or(QPen(QColor(Qt::black), 1));
}

void Cls_ColorPicker::beginLinePainter(QPainter& painter) const {
    painter.begin(m_target);
    painter.setCompositionMode(modeOf(m_drawMode));
    painter.setPen(currentPen());
    painter.setBrush(Qt::NoBrush);
}

void Cls_ColorPicker::fillWithBrush(QPainter& painter, const Rect& r,
                                    const FillBrush& brush) const {
    const QRect area = visiblePart(r.left, r.top, r.right, r.bottom, m_target->size());
    if (area.isEmpty()) {
        return;
    }
    if (!brush.dots) {
        painter.fillRect(area, brush.colour);
        return;
    }
    // A checkerboard aligned on the surface's origin: set pixels where x + y is even.
    QImage tile(2, 2, QImage::Format_RGB32);
    const QRgb set = pixelOf(m_backColor);
    const QRgb clear = pixelOf(m_foreColor);
    tile.setPixel(0, 0, set);
    tile.setPixel(1, 1, set);
    tile.setPixel(1, 0, clear);
    tile.setPixel(0, 1, clear);
    painter.fillRect(area, QBrush(tile));
}

void Cls_ColorPicker::FillRect(int32_t LeftX, int32_t TopY, int32_t RightX, int32_t BottomY,
                               int32_t clrFill, const std::optional<FillBrush>& hbrFill) {
    if (!drawable()) {
        return;
    }
    const std::optional<FillBrush> brush =
        clrFill != -1 ? FillBrush{QColor::fromRgb(pixelOf(TranslateColor(clrFill)))} : hbrFill;
    const Rect r = boundedRect(LeftX, TopY, RightX, BottomY);
    if (!brush || r.right <= r.left || r.bottom <= r.top) {
        return;
    }
    QPainter painter(m_target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    fillWithBrush(painter, r, *brush);
}

void Cls_ColorPicker::Cls(int32_t clrFill, const std::optional<FillBrush>& hbrFill) {
    FillRect(0, 0, m_width, m_height, clrFill, hbrFill);
}

void Cls_ColorPicker::FrameRect(int32_t LeftX, int32_t TopY, int32_t RightX, int32_t BottomY,
                                int32_t clrFill, const std::optional<FillBrush>& hbrFill) {
    if (!drawable()) {
        return;
    }
    const std::optional<FillBrush> brush =
        clrFill != -1 ? FillBrush{QColor::fromRgb(pixelOf(TranslateColor(clrFill)))} : hbrFill;
    // The coordinates are taken as they stand: a rectangle turned over draws nothing.
    if (!brush || RightX <= LeftX || BottomY <= TopY) {
        return;
    }
    QPainter painter(m_target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const int64_t left = LeftX;
    const int64_t top = TopY;
    const int64_t right = RightX;
    const int64_t bottom = BottomY;
    fillWithBrush(painter, {left, top, right, top + 1}, *brush);
    fillWithBrush(painter, {left, bottom - 1, right, bottom}, *brush);
    fillWithBrush(painter, {left, top, left + 1, bottom}, *brush);
    fillWithBrush(painter, {right - 1, top, right, bottom}, *brush);
}

void Cls_ColorPicker::DrawEdge(int32_t LeftX, int32_t TopY, int32_t RightX, int32_t BottomY,
                               int32_t edge, int32_t Flags) {
    if (!drawable()) {
        return;
    }
    const Rect outer = boundedRect(LeftX, TopY, RightX, BottomY);
    QPainter painter(m_target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // One ring of the edge: top and left first, then bottom and right drawn whole over them.
    const auto ring = [&](const Rect& r, int32_t topLeft, int32_t bottomRight) {
        if (r.right <= r.left || r.bottom <= r.top) {
            return;
        }
        const FillBrush first{QColor::fromRgb(pixelOf(TranslateColor(topLeft)))};
        const FillBrush last{QColor::fromRgb(pixelOf(TranslateColor(bottomRight)))};
        if ((Flags & 1) != 0) {
            fillWithBrush(painter, {r.left, r.top, r.left + 1, r.bottom}, first);
        }
        if ((Flags & 2) != 0) {
            fillWithBrush(painter, {r.left, r.top, r.right, r.top + 1}, first);
        }
        if ((Flags & 4) != 0) {
            fillWithBrush(painter, {r.right - 1, r.top, r.right, r.bottom}, last);
        }
        if ((Flags & 8) != 0) {
            fillWithBrush(painter, {r.left, r.bottom - 1, r.right, r.bottom}, last);
        }
    };
    if ((edge & 1) != 0) {
        ring(outer, kLight, kDarkShadow);
    } else if ((edge & 2) != 0) {
        ring(outer, kShadow, kHighlight);
    }
    const Rect inner{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    if ((edge & 4) != 0) {
        ring(inner, kHighlight, kShadow);
    } else if ((edge & 8) != 0) {
        ring(inner, kDarkShadow, kLight);
    }
}

void Cls_ColorPicker::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t clrLine,
                               const std::optional<QPen>& hpnLine) {
    if (!m_created) {
        return;
    }
    // The line's pen stays the surface's: none brings back the initial one.
    setPen(clrLine != -1 ? QPen(QColor::fromRgb(pixelOf(TranslateColor(clrLine))), 1) : hpnLine);
    if (x1 >= 0) {
        m_position = QPoint(x1, y1);
    }
    const QPoint from = m_position;
    m_position = QPoint(x2, y2);
    if (!drawable() || m_drawMode == kNop) {
        return;
    }
    // Pixels just off the surface are kept for a pen wider than one pixel, whose points reach in.
    const double width = std::isfinite(currentPen().widthF()) ? currentPen().widthF() : 1.0;
    const int reach = static_cast<int>(std::ceil(std::clamp(width, 1.0, 1048576.0))) + 1;
    const QRect keep = m_target->rect().adjusted(-reach, -reach, reach, reach);
    const std::vector<QPoint> points = linePixels(from, m_position, keep);
    if (points.empty()) {
        return;
    }
    QPainter painter;
    beginLinePainter(painter);
    painter.drawPoints(points.data(), static_cast<int>(points.size()));
}

void Cls_ColorPicker::DrawEllipse(int32_t LeftX, int32_t TopY, int32_t RightX, int32_t BottomY,
                                  int32_t clrOutline, const std::optional<QPen>& hpnOutline) {
    if (!m_created) {
        return;
    }
    const std::optional<QPen> pen =
        clrOutline != -1 ? QPen(QColor::fromRgb(pixelOf(TranslateColor(clrOutline))), 1)
                         : hpnOutline;
    if (pen) {
        setPen(pen);
    }
    const Rect r = boundedRect(LeftX, TopY, RightX, BottomY);
    if (!drawable() || m_drawMode == kNop || r.right - r.left < 1 || r.bottom - r.top < 1) {
        return;
    }
    // An outline whose box misses the surface has nothing to draw; one that reaches past what
    // Qt traces exactly would draw wrong pixels and is refused.
    if (visiblePart(r.left, r.top, r.right, r.bottom, m_target->size()).isEmpty()) {
        return;
    }
    if (!withinTracedRange(r)) {
        common::ErrorScope scope(u"Cls_ColorPicker:DrawEllipse"_s, -1);
        scope.report(common::err::Overflow,
                     u"L'ellipse de %1, %2 à %3, %4 est trop grande pour être tracée."_s.arg(r.left)
                         .arg(r.top)
                         .arg(r.right)
                         .arg(r.bottom));
        return;
    }
    QPainter painter;
    beginLinePainter(painter);
    // With a one-pixel pen this outline covers columns left to right - 1, rows top to bottom - 1.
    painter.drawEllipse(QRect(static_cast<int>(r.left), static_cast<int>(r.top),
                              static_cast<int>(r.right - r.left - 1),
                              static_cast<int>(r.bottom - r.top - 1)));
}

std::optional<FillBrush> Cls_ColorPicker::DotBrush() const {
    if (!m_created) {
        return std::nullopt;
    }
    return FillBrush{.colour = {}, .dots = true};
}

void Cls_ColorPicker::blit(const QImage& source, int32_t xSrc, int32_t ySrc, int32_t xDest,
                           int32_t yDest, int32_t nWidth, int32_t nHeight, uint32_t rop,
                           common::ErrorScope& scope) {
    const std::optional<QPainter::CompositionMode> mode = copyModeOf(rop);
    if (!mode) {
        scope.report(
            common::err::InvalidProcedureCall,
            u"Opération de copie inconnue : &H%1."_s.arg(QString::number(rop, 16).toUpper()));
        return;
    }
    const QRect area =
        copiedArea(xSrc, ySrc, xDest, yDest, nWidth, nHeight, source.size(), m_target->size());
    if (area.isEmpty()) {
        return;
    }
    QPainter painter(m_target);
    painter.setCompositionMode(*mode);
    painter.drawImage(area.topLeft(), source,
                      QRect(static_cast<int>(area.left() - int64_t{xDest} + xSrc),
                            static_cast<int>(area.top() - int64_t{yDest} + ySrc), area.width(),
                            area.height()));
}

void Cls_ColorPicker::PaintPicture(const Picture& oPic, int32_t xDest, int32_t yDest,
                                   int32_t nWidth, int32_t nHeight, int32_t xSrc, int32_t ySrc,
                                   uint32_t dwRop, int32_t clrMask) {
    const auto pixels = [](int32_t hiMetric) {
        return static_cast<int32_t>(common::roundHalfEven(PvHM2Pix(hiMetric)));
    };
    if (!m_created) {
        Init(pixels(oPic.Width), pixels(oPic.Height));
    }
    if (nWidth == 0) {
        nWidth = pixels(oPic.Width);
    }
    if (nHeight == 0) {
        nHeight = pixels(oPic.Height);
    }
    clrMask = TranslateColor(clrMask);
    if (!drawable() || nWidth <= 0 || nHeight <= 0) {
        return;
    }
    switch (oPic.kind) {
    case PictureKind::Icon: {
        const Rect target{xDest, yDest, int64_t{xDest} + nWidth, int64_t{yDest} + nHeight};
        if (visiblePart(target.left, target.top, target.right, target.bottom, m_target->size())
                .isEmpty()) {
            break;
        }
        // Qt scales exactly within its traced range only.
        if (!withinTracedRange(target)) {
            common::ErrorScope scope(u"Cls_ColorPicker:PaintPicture"_s, -1);
            scope.report(
                common::err::Overflow,
                u"L'icône de %1 × %2 pixels est trop grande pour être tracée."_s.arg(nWidth).arg(
                    nHeight));
            break;
        }
        QPainter painter(m_target);
        painter.drawImage(QRect(xDest, yDest, nWidth, nHeight), oPic.image);
        break;
    }
    case PictureKind::Bitmap: {
        const QImage source = oPic.image.convertToFormat(QImage::Format_RGB32);
        if (clrMask == -1) {
            common::ErrorScope scope(u"Cls_ColorPicker:PaintPicture"_s, -1);
            blit(source, xSrc, ySrc, xDest, yDest, nWidth, nHeight, dwRop, scope);
            break;
        }
        // The pixels of the mask colour leave the destination as it is.
        const QRgb key = pixelOf(clrMask);
        const QRect area =
            copiedArea(xSrc, ySrc, xDest, yDest, nWidth, nHeight, source.size(), m_target->size());
        const int64_t dx = int64_t{xDest} - xSrc;
        const int64_t dy = int64_t{yDest} - ySrc;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(m_target->scanLine(y));
            const auto* in =
                reinterpret_cast<const QRgb*>(source.constScanLine(static_cast<int>(y - dy)));
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = in[x - dx];
                if ((p & 0xFFFFFFu) != (key & 0xFFFFFFu)) {
                    out[x] = p;
                }
            }
        }
        break;
    }
    case PictureKind::None:
        break;
    }
}

} // namespace colourpicker

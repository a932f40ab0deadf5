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

// The pixels of a line from its start up to, not including, its end.
std::vector<QPoint> linePixels(QPoint from, QPoint to) {
    std::vector<QPoint> points;
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    int error = dx + dy;
    QPoint p = from;
    while (p != to) {
        points.push_back(p);
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            p.rx() += sx;
        }
        if (e2 <= dx) {
            error += dx;
            p.ry() += sy;
        }
    }
    return points;
}

} // namespace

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
    const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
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
    fillWithBrush(painter, {LeftX, TopY, RightX, TopY + 1}, *brush);
    fillWithBrush(painter, {LeftX, BottomY - 1, RightX, BottomY}, *brush);
    fillWithBrush(painter, {LeftX, TopY, LeftX + 1, BottomY}, *brush);
    fillWithBrush(painter, {RightX - 1, TopY, RightX, BottomY}, *brush);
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
        const QColor first = QColor::fromRgb(pixelOf(TranslateColor(topLeft)));
        const QColor last = QColor::fromRgb(pixelOf(TranslateColor(bottomRight)));
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        if ((Flags & 1) != 0) {
            painter.fillRect(r.left, r.top, 1, h, first);
        }
        if ((Flags & 2) != 0) {
            painter.fillRect(r.left, r.top, w, 1, first);
        }
        if ((Flags & 4) != 0) {
            painter.fillRect(r.right - 1, r.top, 1, h, last);
        }
        if ((Flags & 8) != 0) {
            painter.fillRect(r.left, r.bottom - 1, w, 1, last);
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
    const std::vector<QPoint> points = linePixels(from, m_position);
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
    QPainter painter;
    beginLinePainter(painter);
    // With a one-pixel pen this outline covers columns left to right - 1, rows top to bottom - 1.
    painter.drawEllipse(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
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
    QPainter painter(m_target);
    painter.setCompositionMode(*mode);
    painter.drawImage(QPoint(xDest, yDest), source, QRect(xSrc, ySrc, nWidth, nHeight));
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
        const QRect area = QRect(xDest, yDest, nWidth, nHeight)
                               .intersected(m_target->rect())
                               .intersected(source.rect().translated(xDest - xSrc, yDest - ySrc));
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(m_target->scanLine(y));
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y - yDest + ySrc));
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = in[x - xDest + xSrc];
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

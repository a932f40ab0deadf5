#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>

class QPainter;

namespace common {
class ErrorScope;
}

namespace colourpicker {

// What a picture holds: the dialog makes bitmaps and icons only.
enum class PictureKind : int32_t { None = 0, Bitmap = 1, Icon = 3 };

// A picture: an image of its own with its kind and its size in HiMetric units (hundredths of a
// millimetre at 96 pixels per inch). A default picture is "nothing".
struct Picture {
    PictureKind kind = PictureKind::None;
    QImage image; // a bitmap is opaque RGB32; an icon is ARGB32 with its transparency
    int32_t Width = 0;
    int32_t Height = 0;

    bool isNothing() const { return kind == PictureKind::None; }
};

// Whole pixels to HiMetric, halves to even: 300 gives 7938.
int32_t pixelsToHiMetric(int32_t pixels);

// A font description: the fields the surface reads and writes. The weight decides, not the
// bold flag; Qt 6 weights use the same 100 to 900 scale.
struct FontDescription {
    QString Name;
    double Size = 8.25; // points, four decimals
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    int16_t Weight = 400;
    int16_t Charset = 0;
};

// A brush as the surface keeps it: a plain colour, or the dot pattern whose set pixels take the
// background colour and clear pixels the text colour of the surface at fill time.
struct FillBrush {
    QColor colour;
    bool dots = false;

    bool operator==(const FillBrush&) const = default;
};

// Raster operations of the pixel copies.
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCPAINT = 0x00EE0086;
inline constexpr uint32_t SRCAND = 0x008800C6;
inline constexpr uint32_t SRCINVERT = 0x00660046;

// A drawing surface over an image: its own, or one lent by a window or a picture box, which
// keeps the drawing when the surface goes. Pens, brushes and fonts are values: there is nothing
// to free, and writing none brings back the surface's initial one.
class Cls_ColorPicker {
public:
    Cls_ColorPicker() = default;
    Cls_ColorPicker(const Cls_ColorPicker&) = delete;
    Cls_ColorPicker& operator=(const Cls_ColorPicker&) = delete;

    // Makes the surface afresh: its own black image of the size, or the lent image. A parent
    // lends its colours, background mode and font. Returns whether it is created.
    bool Init(int32_t PixelWidth = 0, int32_t PixelHeight = 0,
              const Cls_ColorPicker* hParentDC = nullptr, QImage* hMemoryDC = nullptr);
    void Destroy();
    bool IsCreated() const { return m_created; }
    bool IsMemoryDC() const { return m_created && m_target == &m_own; }
    // The image drawn on; nullptr when not created.
    QImage* hdc() const { return m_created ? m_target : nullptr; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    int32_t BackColor() const;
    void setBackColor(int32_t NewValue);
    int32_t BackStyle() const;
    void setBackStyle(int32_t NewValue);
    int32_t ForeColor() const;
    void setForeColor(int32_t NewValue);
    int32_t DrawMode() const;
    void setDrawMode(int32_t dwValue);
    std::optional<QPen> Pen() const { return m_pen; }
    void setPen(const std::optional<QPen>& lValue);
    std::optional<FillBrush> Brush() const { return m_brush; }
    void setBrush(const std::optional<FillBrush>& lValue);
    std::optional<FontDescription> Font() const;
    void setFont(const FontDescription& oValue);
    int32_t FontHeight() const;
    int32_t OsVersion();

    // -1 stays -1; other values become plain RGB, what cannot be translated black.
    int32_t TranslateColor(int32_t clrColor) const;

    void Cls(int32_t clrFill = -1, const std::optional<FillBrush>& hbrFill = {});
    void DrawEdge(int32_t LeftX = 0, int32_t TopY = 0, int32_t RightX = -1, int32_t BottomY = -1,
                  int32_t edge = 2, int32_t Flags = 15);
    void DrawEllipse(int32_t LeftX = 0, int32_t TopY = 0, int32_t RightX = -1, int32_t BottomY = -1,
                     int32_t clrOutline = -1, const std::optional<QPen>& hpnOutline = {});
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t clrLine = -1,
                  const std::optional<QPen>& hpnLine = {});
    void FillRect(int32_t LeftX = 0, int32_t TopY = 0, int32_t RightX = -1, int32_t BottomY = -1,
                  int32_t clrFill = -1, const std::optional<FillBrush>& hbrFill = {});
    void FrameRect(int32_t LeftX, int32_t TopY, int32_t RightX, int32_t BottomY,
                   int32_t clrFill = -1, const std::optional<FillBrush>& hbrFill = {});
    // The dot brush; nothing when not created.
    std::optional<FillBrush> DotBrush() const;
    void PaintPicture(const Picture& oPic, int32_t xDest = 0, int32_t yDest = 0, int32_t nWidth = 0,
                      int32_t nHeight = 0, int32_t xSrc = 0, int32_t ySrc = 0,
                      uint32_t dwRop = SRCCOPY, int32_t clrMask = -1);

    // A copy of the whole surface as a bitmap picture; nothing when not created.
    Picture Image() const;
    // The whole surface as an icon, transparent where a pixel equals clrMask.
    Picture ExtractIcon(int32_t clrMask) const;
    // 24-bit blue-green-red rows, bottom row first, each padded to 4 bytes.
    void SetDIBits(int32_t xDest, int32_t yDest, int32_t nWidth, int32_t nHeight,
                   const QByteArray& aBits, uint32_t dwRop = SRCCOPY);
    static Picture BitmapToPicture(const QImage& hBmp);
    static Picture IconToPicture(const QImage& hIcon);
    static FontDescription SystemIconFont();
    static FontDescription SystemMenuFont();

    // HiMetric to screen pixels, in floating point.
    static double PvHM2Pix(double value);

private:
    // In 64 bits: edges one pixel in or out of any 32-bit coordinate, and widths between any
    // two, never wrap.
    struct Rect {
        int64_t left, top, right, bottom; // right and bottom exclusive
    };
    // The rectangle rule: right or bottom before its start means the surface's edge.
    Rect boundedRect(int32_t LeftX, int32_t TopY, int32_t RightX, int32_t BottomY) const;
    // Whether a rectangle lies where Qt draws outlines and scaled images exactly.
    static bool withinTracedRange(const Rect& r);
    // True when there are pixels to draw on.
    bool drawable() const;
    // A painter on the image without antialiasing, in the drawing mode for lines and outlines.
    void beginLinePainter(QPainter& painter) const;
    // Fills the part of the rectangle that lies on the surface.
    void fillWithBrush(QPainter& painter, const Rect& r, const FillBrush& brush) const;
    QPen currentPen() const;
    // Copies an area of an opaque image with a raster operation; one it does not know draws
    // nothing and is reported. Only what both images hold is copied.
    void blit(const QImage& source, int32_t xSrc, int32_t ySrc, int32_t xDest, int32_t yDest,
              int32_t nWidth, int32_t nHeight, uint32_t rop, common::ErrorScope& scope);
    void resetContext();

    bool m_created = false;
    QImage m_own;
    QImage* m_target = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_backColor = 0;
    int32_t m_backStyle = 0;
    int32_t m_foreColor = 0;
    int32_t m_drawMode = 0;
    std::optional<QPen> m_pen;
    std::optional<FillBrush> m_brush;
    QFont m_font;
    int16_t m_charset = 0;
    QPoint m_position;
    int32_t m_osVersion = 0;
};

} // namespace colourpicker

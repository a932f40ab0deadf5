/*
 * Draws a slider along a horizontal or vertical track and keeps its whole-number value between two
 * limits. Mouse moves, keys and resizes pass through the UserControl_ handlers to Draw, which asks
 * handlePosition for the handle's place and SetFgColor for the fill, then composes an image that
 * paintEvent copies to the screen. m_followMouse is the switch they share: dragTo sets it so that
 * the handle stays under the pointer, while keys, resizing and the setters of value, limits,
 * colours and style clear it so that the handle returns to the place of Value. The bitmaps must be
 * built before the first Draw.
 */
#include "look/slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>

#include "common/errors.h"
#include "common/numbers.h"
#include "platform/controls/property_bag.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;
using platform::controls::RGB;

namespace {

const QString kSliderModule = u"XP_Slider:"_s;

// Sizes of the bitmaps, fixed: the formulas of the track are built on them.
constexpr int kThickness = 20;
// Caps and handle add up to the same in both directions: 11 + 14 + 19 = 44 pixels of the length
// that are not available as travel for Value.
constexpr int kLeftWidth = 11;    // L
constexpr int kRightWidth = 14;   // R
constexpr int kHandleWidth = 19;  // HW
constexpr int kUpHeight = 14;     // U
constexpr int kDownHeight = 11;   // D
constexpr int kHandleHeight = 19; // VH
constexpr int kHandleThickness = 10;
constexpr int kHandleOffset = 4;
// The rows (columns when vertical) of a strip that show the groove; the others are the bevel.
constexpr int kGrooveFirst = 6;
constexpr int kGrooveLast = 12;

// Defaults of the properties, as saved.
constexpr int32_t kDefaultValue = 50;
constexpr int32_t kDefaultMax = 100;
constexpr int32_t kDefaultMin = -100;
constexpr int32_t kDefaultBackColor = 0;
constexpr int32_t kDefaultForeColor = RGB(200, 200, 0);
constexpr int32_t kDefaultForeColor2 = RGB(200, 0, 0);

// Virtual-key codes of the arrows that move the value.
constexpr int16_t kVkLeft = 37;
constexpr int16_t kVkRight = 39;

// Artwork: a bevel of greys across the track, a dark rim closing the groove at the caps, a light
// handle outlined in a blue-grey used nowhere else.
constexpr std::array<int, kThickness> kBevel{250, 244, 236, 226, 214, 160, 0,   0,   0,   0,
                                             0,   0,   0,   176, 206, 220, 232, 240, 246, 250};
const QColor kEmptyGroove(24, 24, 24);
const QColor kFullGroove(255, 127, 0);
const QColor kCapRim(150, 150, 156);
const QColor kCapEdge(96, 96, 104);
const QColor kHandleOutline(48, 56, 72);
const QColor kHandleFace(214, 220, 230);
const QColor kHandleGrip(150, 160, 176);

// Drawing and recolouring both depend on these seven rows: strip() puts the groove there and
// SetBgColor and SetFgColor later overwrite exactly the same ones, leaving the bevel intact.
bool inGroove(int i) {
    return i >= kGrooveFirst && i <= kGrooveLast;
}

// i must lie between 0 and 19, as the array access is unchecked. Entries 6 to 12 are placeholders
// that strip() and cap() replace with a colour of their own.
QColor bevel(int i) {
    return QColor(kBevel[i], kBevel[i], kBevel[i]);
}

QImage bitmap(int width, int height) {
    return QImage(width, height, QImage::Format_RGB32);
}

// A strip across the track: `across` is the row (horizontal) or column (vertical).
QImage strip(bool horizontal, const QColor& groove) {
    // One pixel along the track is enough because Draw stretches the strip to the length it needs,
    // so recolouring a groove touches only seven pixels.
    QImage img = horizontal ? bitmap(1, kThickness) : bitmap(kThickness, 1);
    for (int i = 0; i < kThickness; ++i) {
        const QColor c = inGroove(i) ? groove : bevel(i);
        img.setPixelColor(horizontal ? 0 : i, horizontal ? i : 0, c);
    }
    return img;
}

// An end cap `length` long: the groove ends in a rim at the outer side; `outerFirst` puts the
// outer side at index 0 along the track.
QImage cap(bool horizontal, int length, bool outerFirst) {
    QImage img = horizontal ? bitmap(length, kThickness) : bitmap(kThickness, length);
    for (int along = 0; along < length; ++along) {
        // Counting from the outer end lets both mirrored caps share one rule: the four innermost
        // pixels take the edge colour. A left cap of 11 has its rim at 0 to 6 and its edge at 7 to
        // 10; a right cap of 14 has its edge at 0 to 3.
        const int fromOuter = outerFirst ? along : length - 1 - along;
        for (int i = 0; i < kThickness; ++i) {
            QColor c = bevel(i);
            if (inGroove(i)) {
                c = fromOuter < length - 4 ? kCapRim : kCapEdge;
            }
            img.setPixelColor(horizontal ? along : i, horizontal ? i : along, c);
        }
    }
    return img;
}

QImage handle(bool horizontal) {
    const int w = horizontal ? kHandleWidth : kHandleThickness;
    const int h = horizontal ? kHandleThickness : kHandleHeight;
    QImage img = bitmap(w, h);
    img.fill(kHandleFace);
    for (int x = 0; x < w; ++x) {
        img.setPixelColor(x, 0, kHandleOutline);
        img.setPixelColor(x, h - 1, kHandleOutline);
    }
    for (int y = 0; y < h; ++y) {
        img.setPixelColor(0, y, kHandleOutline);
        img.setPixelColor(w - 1, y, kHandleOutline);
    }
    // The grip crosses the middle and stops two pixels short of the sides: column 9, rows 2 to 7
    // when horizontal; row 9, columns 2 to 7 when vertical.
    for (int i = 2; i < (horizontal ? h : w) - 2; ++i) {
        img.setPixelColor(horizontal ? w / 2 : i, horizontal ? i : h / 2, kHandleGrip);
    }
    return img;
}

// Red is in the lowest byte, so shifts of 0, 8 and 16 give red, green and blue: RGB(200, 200, 0)
// is 51400 and yields 200, 200 and 0.
float channelOf(int32_t colour, int shift) {
    return static_cast<float>((static_cast<uint32_t>(colour) >> shift) & 0xFFu);
}

// The system's Long subtraction: a result beyond 32 bits is an overflow.
int32_t difference(int32_t a, int32_t b) {
    // Working in double keeps the true result for the range check: 2000000000 less -2000000000 is
    // 4000000000, which int arithmetic could not hold. Callers run this inside a scope step, which
    // takes the error.
    return common::toInt32(static_cast<double>(a) - static_cast<double>(b));
}

// The bits add up, so left and middle held together give 5. UserControl_MouseMove compares with 1
// and therefore drags only when the left button is held alone.
int16_t buttonsOf(Qt::MouseButtons buttons) {
    int16_t b = 0;
    b |= buttons.testFlag(Qt::LeftButton) ? 1 : 0;
    b |= buttons.testFlag(Qt::RightButton) ? 2 : 0;
    b |= buttons.testFlag(Qt::MiddleButton) ? 4 : 0;
    return b;
}

int16_t shiftOf(Qt::KeyboardModifiers modifiers) {
    int16_t s = 0;
    s |= modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0;
    s |= modifiers.testFlag(Qt::ControlModifier) ? 2 : 0;
    s |= modifiers.testFlag(Qt::AltModifier) ? 4 : 0;
    return s;
}

// The virtual-key code of a Qt key, for the keys whose codes the program may meet; 0 otherwise.
int16_t virtualKeyOf(int key) {
    switch (key) {
    case Qt::Key_Left:
        return kVkLeft;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return kVkRight;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    default:
        // Qt's codes for capital letters and digits equal the virtual-key codes. Other keys must
        // not pass through unchanged: Qt's apostrophe is 39 and its percent sign 37, which would
        // act as the right and left arrows.
        if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
            return static_cast<int16_t>(key);
        }
        return 0;
    }
}

} // namespace

Slider::Slider(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button are needed too: they keep m_lastX and m_lastY current for
    // UserControl_DblClick.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Must come before UserControl_Initialize, whose Draw reads the sizes of the bitmaps and
    // writes the fill colour into a strip.
    buildBitmaps();
    resize(sizeHint());
    UserControl_Initialize();
}

QSize Slider::sizeHint() const {
    return {kLeftWidth + kRightWidth + 2 * kHandleWidth, kThickness};
}

// The strips are working copies, not fixed art: their grooves are recoloured later. Building them
// again would lose the BackColor until the next SetBgColor.
void Slider::buildBitmaps() {
    PicLeft = cap(true, kLeftWidth, true);
    PicRight = cap(true, kRightWidth, false);
    PicHandle = handle(true);
    PicFullFill = strip(true, kFullGroove);
    PicEmptyFill = strip(true, kEmptyGroove);
    PicUp = cap(false, kUpHeight, true);
    PicDown = cap(false, kDownHeight, false);
    PicHandle2 = handle(false);
    PicFullFill2 = strip(false, kFullGroove);
    PicEmptyFill2 = strip(false, kEmptyGroove);
}

void Slider::UserControl_Initialize() {
    common::ErrorScope scope(kSliderModule + u"UserControl_Initialize"_s);
    m_value = kDefaultValue;
    m_max = kDefaultMax;
    m_min = kDefaultMin;
    m_style = 0;
    m_backColor = kDefaultBackColor;
    m_foreColor = kDefaultForeColor;
    m_foreColor2 = kDefaultForeColor2;
    m_enabled = true;
    m_snap = false;
    m_followMouse = false;
    m_handlePos = 0;
    m_lastX = 0;
    m_lastY = 0;
    scope.step([&] { Draw(); });
}

void Slider::LetStyle(int32_t style) {
    common::ErrorScope scope(kSliderModule + u"Style"_s);
    // Set before resizing, because a visible widget gets its resizeEvent at once and
    // UserControl_Resize then reads the new style. Turning a 200 by 20 slider vertical goes
    // through 200 by 200 to 20 by 200.
    m_style = style;
    // The control keeps its length as it turns.
    scope.step([&] {
        if (m_style == 0) {
            resize(height(), height());
        } else {
            resize(width(), width());
        }
    });
    // Called explicitly because Qt holds back the resize event of a hidden widget until it is
    // shown.
    scope.step([&] { UserControl_Resize(); });
    m_followMouse = false;
    scope.step([&] { Draw(); });
}

// This flag is the control's own and leaves QWidget's enabled state alone. The drag and the
// double-click test it; UserControl_KeyDown does not.
void Slider::LetEnabled(bool enabled) {
    m_enabled = enabled;
}

// Nothing is redrawn here; the next Draw is the first to take the new setting into account.
void Slider::LetSnap(bool snap) {
    m_snap = snap;
}

void Slider::LetBackColor(int32_t colour) {
    common::ErrorScope scope(kSliderModule + u"BackColor"_s);
    m_backColor = colour;
    // Draw refreshes only the fill strip, so the empty strips have to be recoloured before it
    // runs.
    scope.step([&] { SetBgColor(); });
    m_followMouse = false;
    scope.step([&] { Draw(); });
    emit Change();
}

void Slider::LetForeColor(int32_t colour) {
    letFillEnd(u"ForeColor"_s, colour, m_foreColor, {&m_fgRed, &m_fgGreen, &m_fgBlue});
}

void Slider::LetForeColor2(int32_t colour) {
    letFillEnd(u"ForeColor2"_s, colour, m_foreColor2, {&m_fg2Red, &m_fg2Green, &m_fg2Blue});
}

// Keeps the colour twice: whole in `field` for the property and its saving, and split into floats
// that SetFgColor blends. Both must change together.
void Slider::letFillEnd(const QString& property, int32_t colour, int32_t& field,
                        const std::array<float*, 3>& channels) {
    common::ErrorScope scope(kSliderModule + property);
    field = colour;
    for (size_t i = 0; i < channels.size(); ++i) {
        *channels[i] = channelOf(colour, static_cast<int>(8 * i));
    }
    m_followMouse = false;
    scope.step([&] { Draw(); });
    emit Change();
}

void Slider::LetValue(int32_t value) {
    common::ErrorScope scope(kSliderModule + u"Value"_s);
    // With limits of -100 and 100, a value of 150 is stored as 100 and -150 as -100. Change is
    // emitted even when the stored value stays the same.
    m_value = value < m_min ? m_min : value;
    if (m_value > m_max) {
        m_value = m_max;
    }
    m_followMouse = false;
    scope.step([&] { Draw(); });
    emit Change();
}

void Slider::LetMax(int32_t max) {
    common::ErrorScope scope(kSliderModule + u"Max"_s);
    m_max = max;
    scope.step([&] {
        // Max gives way, never Min: with Min at -100, a Max of -200 becomes -99, and a Value of 50
        // then drops to -99. The sum is made in double so that a Min at the top of the 32-bit
        // range is caught by toInt32 rather than overflowing.
        if (m_max <= m_min) {
            m_max = common::toInt32(static_cast<double>(m_min) + 1);
        }
    });
    if (m_value > m_max) {
        m_value = m_max;
    }
    m_followMouse = false;
    scope.step([&] { Draw(); });
    emit Change();
}

void Slider::LetMin(int32_t min) {
    common::ErrorScope scope(kSliderModule + u"Min"_s);
    m_min = min;
    scope.step([&] {
        // The mirror of LetMax: with Max at 100, a Min of 100 becomes 99 and a Value of 50 rises
        // to 99.
        if (m_min >= m_max) {
            m_min = common::toInt32(static_cast<double>(m_max) - 1);
        }
    });
    if (m_value < m_min) {
        m_value = m_min;
    }
    m_followMouse = false;
    scope.step([&] { Draw(); });
    emit Change();
}

// The result is in pixels from the left edge, or from the bottom edge when vertical. Snap makes
// the handle sit at the place of Value even during a drag; without it, a drag shows the pointer's
// own position.
int32_t Slider::handlePosition() const {
    if (m_snap || !m_followMouse) {
        const double range = difference(m_max, m_min);
        const bool horizontal = m_style == 0;
        const int along = horizontal ? width() : height();
        const double s = horizontal ? along - kLeftWidth - kRightWidth - kHandleWidth
                                    : along - kDownHeight - kUpHeight - kHandleHeight;
        const int32_t p1 = common::toInt32(m_value / range * s);
        const int32_t p2 = horizontal
                               ? common::toInt32(kHandleWidth / 2.0 + p1 + 1)
                               : common::toInt32(kHandleHeight / 2.0 + p1 + 1 + kHandleHeight);
        // Subtracting Min's share moves the zero point to the start of the track. At a width of
        // 244, s is 200; with limits of -100 and 100, Value 50 gives p1 = 50, p2 about 60 and a
        // result of about 160. Min lands at about 10, beside the 11-pixel left cap, and Max at
        // about 210, where the 19-pixel handle reaches the right cap at 230.
        return common::toInt32(p2 - m_min / range * s);
    }
    return common::toInt32(m_handlePos);
}

void Slider::Draw() {
    common::ErrorScope scope(kSliderModule + u"Draw"_s);
    // The range is the divisor for both the handle and the fill colour, so with equal limits the
    // previous image is kept.
    if (m_max == m_min) {
        return;
    }
    int32_t p = 0;
    scope.step([&] { p = handlePosition(); });
    const int w = width();
    const int h = height();
    if (m_image.size() != size()) {
        m_image = QImage(size(), QImage::Format_RGB32);
    }
    // What the strips and caps leave uncovered shows the button face.
    m_image.fill(platform::controls::toQColor(platform::controls::kButtonFace));
    // Must run before the painting below, which stretches the strip that this recolours.
    scope.step([&] { SetFgColor(); });
    {
        QPainter painter(&m_image);
        if (m_style == 0) {
            const int track = PicLeft.height();
            if (p > 0) {
                painter.drawImage(QRect(0, 0, p, track), PicFullFill);
            }
            if (w - p > 0) {
                painter.drawImage(QRect(p, 0, w - p, track), PicEmptyFill);
            }
            // The caps go over the ends of the strips and the handle goes last, over the seam
            // between the full and empty parts.
            painter.drawImage(0, 0, PicLeft);
            painter.drawImage(QRect(w - kRightWidth, 0, kRightWidth, track), PicRight);
            painter.drawImage(p, kHandleOffset, PicHandle);
        } else {
            if (h - p > 0) {
                painter.drawImage(QRect(0, 0, PicDown.width(), h - p), PicEmptyFill2);
            }
            if (h > 0) {
                // The rectangle reaches below the image and is clipped at its edge; only the p
                // rows from h - p down are seen.
                painter.drawImage(QRect(0, h - p, PicUp.width(), h), PicFullFill2);
            }
            painter.drawImage(0, 0, PicUp);
            painter.drawImage(0, h - kDownHeight, PicDown);
            painter.drawImage(kHandleOffset, h - p, PicHandle2);
        }
    }
    update();
}

// Colours the strips of both directions, so a later change of style needs no second call.
void Slider::SetBgColor() {
    common::ErrorScope scope(kSliderModule + u"SetBgColor"_s);
    const QColor c = platform::controls::toQColor(m_backColor);
    for (int i = kGrooveFirst; i <= kGrooveLast; ++i) {
        PicEmptyFill.setPixelColor(0, i, c);
        PicEmptyFill2.setPixelColor(i, 0, c);
    }
}

void Slider::SetFgColor() {
    common::ErrorScope scope(kSliderModule + u"SetFgColor"_s);
    std::array<float, 3> c{};
    const std::array<float, 3> c1{m_fgRed, m_fgGreen, m_fgBlue};
    const std::array<float, 3> c2{m_fg2Red, m_fg2Green, m_fg2Blue};
    // The result is kept because a failed blend must leave the strip with its previous colour.
    const bool ok = scope.step([&] {
        if (m_snap || !m_followMouse) {
            const auto range = static_cast<float>(difference(m_max, m_min));
            const auto done = static_cast<float>(difference(m_value, m_min));
            const auto left = static_cast<float>(
                difference(difference(m_max, m_min), difference(m_value, m_min)));
            for (size_t i = 0; i < c.size(); ++i) {
                // With Value 50 between -100 and 100, left is 50 and done is 150 of 200, so
                // ForeColor weighs a quarter and ForeColor2 three quarters: greens of 200 and 0
                // blend to 50.
                c[i] = c1[i] * left / range + c2[i] * done / range;
            }
        } else {
            // During a free drag the weight comes from the handle's pixels, so the colour glides
            // even when a small range makes Value jump.
            const float f =
                m_style == 0 ? m_handlePos / static_cast<float>(width() - kLeftWidth - kRightWidth)
                             : m_handlePos / static_cast<float>(height() - kDownHeight - kUpHeight);
            for (size_t i = 0; i < c.size(); ++i) {
                c[i] = (1 - f) * c1[i] + f * c2[i];
            }
        }
    });
    if (!ok) {
        return;
    }
    QColor colour;
    scope.step([&] {
        std::array<int, 3> rgb{};
        for (size_t i = 0; i < c.size(); ++i) {
            rgb[i] = common::toInt32(std::clamp(c[i], 0.0f, 255.0f));
        }
        colour = QColor(rgb[0], rgb[1], rgb[2]);
    });
    // A default QColor is invalid, so this catches a conversion step that failed before assigning
    // the colour.
    if (!colour.isValid()) {
        return;
    }
    for (int i = kGrooveFirst; i <= kGrooveLast; ++i) {
        if (m_style == 0) {
            PicFullFill.setPixelColor(0, i, colour);
        } else {
            PicFullFill2.setPixelColor(i, 0, colour);
        }
    }
}

// Any groove row would do, as SetFgColor gives all of them the same colour. The answer dates from
// the last time that ran for this style.
QColor Slider::fillColour() const {
    return m_style == 0 ? PicFullFill.pixelColor(0, kGrooveFirst)
                        : PicFullFill2.pixelColor(kGrooveFirst, 0);
}

void Slider::UserControl_Resize() {
    common::ErrorScope scope(kSliderModule + u"UserControl_Resize"_s);
    // The minimum is 63 pixels, which leaves 63 - 44 = 19 of travel and so keeps the divisors in
    // handlePosition, dragTo and SetFgColor above zero.
    constexpr int kMinimumLength = kLeftWidth + kRightWidth + 2 * kHandleWidth;
    static_assert(kMinimumLength == kDownHeight + kUpHeight + 2 * kHandleHeight);
    scope.step([&] {
        if (m_style == 0) {
            // On a visible widget this brings resizeEvent back here once more; the nested call
            // asks for the size already reached, so the recursion ends.
            resize(std::max(width(), kMinimumLength), PicLeft.height());
        } else {
            resize(PicDown.width(), std::max(height(), kMinimumLength));
        }
    });
    m_followMouse = false;
    scope.step([&] { Draw(); });
}

void Slider::dragTo(float& x, float& y, common::ErrorScope& scope) {
    const bool horizontal = m_style == 0;
    // Value comes from the raw pointer position, before the clamping below, and is brought back
    // within its limits afterwards. At a width of 244 with limits of -100 and 100, x = 119 gives
    // (119 - 19) / 200 * 200 = 100 and so a Value of 0.
    scope.step([&] {
        const double range = difference(m_max, m_min);
        if (horizontal) {
            const double raw = (x - kHandleWidth) /
                               double(width() - kLeftWidth - kRightWidth - kHandleWidth) * range;
            m_value = common::toInt32(m_min + common::roundHalfEven(raw));
        } else {
            const double raw = (y - kHandleHeight) /
                               double(height() - kDownHeight - kUpHeight - kHandleHeight) * range;
            // y grows downwards while Value grows upwards, hence counting down from Max.
            m_value = common::toInt32(m_max - common::roundHalfEven(raw));
        }
    });
    if (horizontal) {
        // At a width of 244, x is held between 19.5 and 220.5, so the handle's left edge stays
        // between 10 and 211.
        const float low = kHandleWidth / 2.0f + kLeftWidth - 1;
        const float high = static_cast<float>(width()) - (kHandleWidth / 2.0f + kRightWidth);
        x = x < low ? low : x;
        x = x > high ? high : x;
        m_handlePos = x - kHandleWidth / 2.0f;
    } else {
        const float low = kHandleHeight / 2.0f + kDownHeight - 1;
        const float high = static_cast<float>(height()) - (kHandleHeight / 2.0f + kUpHeight);
        y = y < low ? low : y;
        y = y > high ? high : y;
        // Measured from the bottom, as Draw expects: at a height of 244 it runs from 230 with the
        // pointer at the top to 29 at the bottom.
        m_handlePos = static_cast<float>(height()) - (y - kHandleHeight / 2.0f) - kHandleOffset;
    }
    m_followMouse = true;
    if (m_value < m_min) {
        m_value = m_min;
    }
    if (m_value > m_max) {
        m_value = m_max;
    }
    scope.step([&] { Draw(); });
    emit Scroll();
    emit Change();
}

void Slider::UserControl_MouseMove(int16_t Button, int16_t, float X, float Y) {
    common::ErrorScope scope(kSliderModule + u"UserControl_MouseMove"_s);
    if (Button == 1 && m_enabled) {
        dragTo(X, Y, scope);
    }
    // After a drag these hold the clamped coordinate, since dragTo changes X or Y through its
    // references.
    m_lastX = X;
    m_lastY = Y;
}

// Qt's double-click position is not passed on; the handle jumps to the last position seen by
// UserControl_MouseMove.
void Slider::UserControl_DblClick() {
    common::ErrorScope scope(kSliderModule + u"UserControl_DblClick"_s);
    if (m_enabled) {
        dragTo(m_lastX, m_lastY, scope);
    }
    emit DblClick(m_value);
}

// Any key gets this far: one that is not an arrow leaves Value alone but still redraws and emits
// both signals. An arrow at a limit steps over it and is clamped back, so 100 goes to 101 and
// returns to 100.
void Slider::UserControl_KeyDown(int16_t KeyCode, int16_t) {
    common::ErrorScope scope(kSliderModule + u"UserControl_KeyDown"_s);
    scope.step([&] {
        if (KeyCode == kVkLeft) {
            m_value = common::toInt32(static_cast<double>(m_value) - 1);
        } else if (KeyCode == kVkRight) {
            m_value = common::toInt32(static_cast<double>(m_value) + 1);
        }
    });
    if (m_value < m_min) {
        m_value = m_min;
    }
    if (m_value > m_max) {
        m_value = m_max;
    }
    m_followMouse = false;
    scope.step([&] { Draw(); });
    emit Change();
    emit Scroll();
}

void Slider::UserControl_Click() {
    emit Click();
}

void Slider::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
    emit MouseUp(Button, Shift, X, Y);
}

void Slider::UserControl_ReadProperties(const platform::controls::PropertyBag& PropBag) {
    common::ErrorScope scope(kSliderModule + u"UserControl_ReadProperties"_s);
    const auto readLong = [&](const QString& name, int32_t defaultValue) {
        return common::toInt32(PropBag.ReadProperty(name, defaultValue).toDouble());
    };
    // The setters are used instead of the fields because they also recolour the strips and split
    // the colours. Each has a step of its own so that one failure does not stop the rest, and
    // listeners receive Change while loading.
    scope.step([&] { LetValue(readLong(u"Value"_s, kDefaultValue)); });
    scope.step([&] { LetMax(readLong(u"Max"_s, kDefaultMax)); });
    scope.step([&] { LetMin(readLong(u"Min"_s, kDefaultMin)); });
    scope.step([&] { LetBackColor(readLong(u"BackColor"_s, kDefaultBackColor)); });
    scope.step([&] { LetForeColor(readLong(u"ForeColor"_s, kDefaultForeColor)); });
    scope.step([&] { LetForeColor2(readLong(u"ForeColor2"_s, kDefaultForeColor2)); });
    scope.step([&] { LetEnabled(PropBag.ReadProperty(u"Enabled"_s, true).toBool()); });
    scope.step([&] { LetSnap(PropBag.ReadProperty(u"Snap"_s, false).toBool()); });
    scope.step([&] { LetStyle(readLong(u"Style"_s, 0)); });
    m_followMouse = false;
    scope.step([&] { Draw(); });
}

// Names and defaults have to match those in UserControl_ReadProperties for a saved slider to come
// back the same.
void Slider::UserControl_WriteProperties(platform::controls::PropertyBag& PropBag) const {
    common::ErrorScope scope(kSliderModule + u"UserControl_WriteProperties"_s);
    PropBag.WriteProperty(u"Value"_s, m_value, kDefaultValue);
    PropBag.WriteProperty(u"Max"_s, m_max, kDefaultMax);
    PropBag.WriteProperty(u"Min"_s, m_min, kDefaultMin);
    PropBag.WriteProperty(u"BackColor"_s, m_backColor, kDefaultBackColor);
    PropBag.WriteProperty(u"ForeColor"_s, m_foreColor, kDefaultForeColor);
    PropBag.WriteProperty(u"ForeColor2"_s, m_foreColor2, kDefaultForeColor2);
    PropBag.WriteProperty(u"Enabled"_s, m_enabled, true);
    PropBag.WriteProperty(u"Snap"_s, m_snap, false);
    PropBag.WriteProperty(u"Style"_s, m_style, 0);
}

void Slider::loadSaved(const platform::controls::PropertyBag& PropBag) {
    UserControl_ReadProperties(PropBag);
    // Applied after the properties because LetStyle resizes the control. UserControl_Resize then
    // corrects the thickness and the minimum length even while the widget is hidden.
    if (PropBag.extent().isValid()) {
        resize(PropBag.extent());
        UserControl_Resize();
    }
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

void Slider::resizeEvent(QResizeEvent*) {
    UserControl_Resize();
}

void Slider::mousePressEvent(QMouseEvent* event) {
    // A press changes nothing, but the slider keeps the moves and the release that follow.
    event->accept();
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    UserControl_MouseMove(buttonsOf(event->buttons()), shiftOf(event->modifiers()),
                          static_cast<float>(at.x()), static_cast<float>(at.y()));
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // button() names the button just released; buttons() would no longer contain it. MouseUp is
    // emitted before Click, and Click only if the pointer is still inside.
    UserControl_MouseUp(buttonsOf(event->button()), shiftOf(event->modifiers()),
                        static_cast<float>(at.x()), static_cast<float>(at.y()));
    // The release that ends a double-click raises no second click.
    if (!m_releaseEndsDoubleClick && rect().contains(at.toPoint())) {
        UserControl_Click();
    }
    m_releaseEndsDoubleClick = false;
}

void Slider::mouseDoubleClickEvent(QMouseEvent*) {
    // Qt sends press, release, double-click, release, so the first release has already raised its
    // Click.
    m_releaseEndsDoubleClick = true;
    UserControl_DblClick();
}

void Slider::keyPressEvent(QKeyEvent* event) {
    UserControl_KeyDown(virtualKeyOf(event->key()), shiftOf(event->modifiers()));
}

#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>

namespace common {
class ErrorScope;
}
namespace platform::controls {
class PropertyBag;
}

// The program's own slider: a whole-number Value between Min and Max shown as a horizontal or
// vertical track whose filled part takes a colour between ForeColor (at Min) and ForeColor2 (at
// Max). It draws into an image of its own, which stays until the next redraw.
class Slider : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "Slider")
    Q_PROPERTY(int32_t Style READ Style WRITE LetStyle)
    Q_PROPERTY(bool Enabled READ Enabled WRITE LetEnabled)
    Q_PROPERTY(bool Snap READ Snap WRITE LetSnap)
    Q_PROPERTY(int32_t BackColor READ BackColor WRITE LetBackColor)
    Q_PROPERTY(int32_t ForeColor READ ForeColor WRITE LetForeColor)
    Q_PROPERTY(int32_t ForeColor2 READ ForeColor2 WRITE LetForeColor2)
    Q_PROPERTY(int32_t Value READ Value WRITE LetValue)
    Q_PROPERTY(int32_t Max READ Max WRITE LetMax)
    Q_PROPERTY(int32_t Min READ Min WRITE LetMin)

public:
    explicit Slider(QWidget* parent = nullptr);

    int32_t Style() const { return m_style; }
    bool Enabled() const { return m_enabled; }
    bool Snap() const { return m_snap; }
    int32_t BackColor() const { return m_backColor; }
    int32_t ForeColor() const { return m_foreColor; }
    int32_t ForeColor2() const { return m_foreColor2; }
    int32_t Value() const { return m_value; }
    int32_t Max() const { return m_max; }
    int32_t Min() const { return m_min; }

    void LetStyle(int32_t style);
    void LetEnabled(bool enabled);
    void LetSnap(bool snap);
    void LetBackColor(int32_t colour);
    void LetForeColor(int32_t colour);
    void LetForeColor2(int32_t colour);
    void LetValue(int32_t value);
    void LetMax(int32_t max);
    void LetMin(int32_t min);

    // Repaints the whole control from its state.
    void Draw();
    // Writes BackColor into the groove of both empty strips.
    void SetBgColor();
    // Computes the fill colour and writes it into the groove of the current style's full strip.
    void SetFgColor();

    // The control's own event handlers; Qt's events reach them, and a host may call them.
    void UserControl_Initialize();
    void UserControl_ReadProperties(const platform::controls::PropertyBag& PropBag);
    void UserControl_WriteProperties(platform::controls::PropertyBag& PropBag) const;
    void UserControl_Click();
    void UserControl_DblClick();
    void UserControl_KeyDown(int16_t KeyCode, int16_t Shift);
    void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
    void UserControl_Resize();

    // What the host's load does: the saved properties, then the saved size.
    void loadSaved(const platform::controls::PropertyBag& PropBag);

    // The drawn image and the drag state, as the drawing reads them.
    const QImage& image() const { return m_image; }
    bool followMouse() const { return m_followMouse; }
    float handlePos() const { return m_handlePos; }
    // The colour of the current style's filled groove.
    QColor fillColour() const;

    QSize sizeHint() const override;

signals:
    // The host may change Value through the reference: no clamping, no redraw.
    void DblClick(int32_t& Value);
    void Scroll();
    void Change();
    void Click();
    void MouseUp(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Steps 2 to 6 of a drag to (x, y), under the caller's scope; x and y come back clamped
    // along the track.
    void dragTo(float& x, float& y, common::ErrorScope& scope);
    // The ForeColor and ForeColor2 setters: the colour and its three components.
    void letFillEnd(const QString& property, int32_t colour, int32_t& field,
                    const std::array<float*, 3>& channels);
    int32_t handlePosition() const;
    void buildBitmaps();

    int32_t m_value = 50;
    int32_t m_max = 100;
    int32_t m_min = -100;
    int32_t m_style = 0;
    int32_t m_backColor = 0;
    int32_t m_foreColor = 0;
    int32_t m_foreColor2 = 0;
    bool m_enabled = true;
    bool m_snap = false;
    bool m_followMouse = false;
    float m_handlePos = 0;
    float m_lastX = 0;
    float m_lastY = 0;
    float m_fgRed = 0;
    float m_fgGreen = 0;
    float m_fgBlue = 0;
    float m_fg2Red = 0;
    float m_fg2Green = 0;
    float m_fg2Blue = 0;
    bool m_releaseEndsDoubleClick = false;

    QImage m_image;
    QImage PicLeft;
    QImage PicRight;
    QImage PicHandle;
    QImage PicFullFill;
    QImage PicEmptyFill;
    QImage PicUp;
    QImage PicDown;
    QImage PicHandle2;
    QImage PicFullFill2;
    QImage PicEmptyFill2;
};

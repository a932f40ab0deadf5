/*
 * Declares a panel whose look can be set both by C++ calls and by name through Qt's property
 * system. Properties with a WRITE setter go through the same methods as direct calls, so both
 * routes refresh the border, header or background. Those declared with MEMBER are read and written
 * straight in their fields. The header label is a child widget that the frame creates and Qt
 * deletes with it.
 */
#pragma once

#include <QFont>
#include <QFrame>
#include <QString>
#include <cstdint>

class QLabel;

namespace platform::controls {

// Stand-in of the framed panel: a frame with its header caption across the top; the controls it
// holds are its children. Colours are Windows colour values; the header shades from its top
// colours to its bottom colours.
class MyFrame : public QFrame {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "MyFrame")
    Q_PROPERTY(int32_t MaskColor MEMBER m_maskColor)
    Q_PROPERTY(int32_t BackgroundMaskColor MEMBER m_backgroundMaskColor)
    Q_PROPERTY(int32_t Appearance MEMBER m_appearance)
    Q_PROPERTY(int32_t AppearanceThemes MEMBER m_appearanceThemes)
    Q_PROPERTY(bool CornerTopLeft MEMBER m_cornerTopLeft)
    Q_PROPERTY(bool CornerTopRight MEMBER m_cornerTopRight)
    Q_PROPERTY(int32_t ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(int16_t BorderWidth READ BorderWidth WRITE setBorderWidth)
    Q_PROPERTY(int32_t BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(int32_t BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(int32_t HeaderColorTopLeft READ HeaderColorTopLeft WRITE setHeaderColorTopLeft)
    Q_PROPERTY(int32_t HeaderColorTopRight READ HeaderColorTopRight WRITE setHeaderColorTopRight)
    Q_PROPERTY(
        int32_t HeaderColorBottomLeft READ HeaderColorBottomLeft WRITE setHeaderColorBottomLeft)
    Q_PROPERTY(
        int32_t HeaderColorBottomRight READ HeaderColorBottomRight WRITE setHeaderColorBottomRight)
    Q_PROPERTY(int32_t BackColor READ BackColor WRITE setBackColor)

public:
    // The caption comes before the parent, unlike in most Qt widgets. Without a caption the strip
    // is still there, only empty.
    explicit MyFrame(const QString& caption = QString(), QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("MyFrame"); }

    // Read from the label, so a text set through header() shows up here as well.
    QString caption() const;
    void setCaption(const QString& caption);
    // The header strip that carries the caption.
    QLabel* header() const { return m_header; }

    int32_t ForeColor() const { return m_foreColor; }
    void setForeColor(int32_t colour);
    // The caption's font.
    QFont Font() const;
    // Replaces the whole font, including the bold weight the constructor gives the caption; a
    // caller who wants bold has to pass a bold font.
    void setFont(const QFont& font);
    int16_t BorderWidth() const { return m_borderWidth; }
    // In pixels, unlike the twips used for list columns. Negative values are invalid.
    void setBorderWidth(int16_t width);
    // 0: no border; 1: a plain line of BorderColor.
    int32_t BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int32_t style);
    int32_t BorderColor() const { return m_borderColor; }
    void setBorderColor(int32_t colour);
    int32_t HeaderColorTopLeft() const { return m_header00; }
    void setHeaderColorTopLeft(int32_t colour);
    int32_t HeaderColorTopRight() const { return m_header10; }
    void setHeaderColorTopRight(int32_t colour);
    int32_t HeaderColorBottomLeft() const { return m_header01; }
    void setHeaderColorBottomLeft(int32_t colour);
    int32_t HeaderColorBottomRight() const { return m_header11; }
    void setHeaderColorBottomRight(int32_t colour);
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t colour);

protected:
    // Keeps the header strip as wide as the frame.
    void resizeEvent(QResizeEvent* event) override;

private:
    // Has to run after a change to the text colour or a header colour, because the label holds
    // only a style sheet made from them.
    void showHeader();
    // Has to run after a change to the border's width, style or colour; it applies all three
    // together.
    void showBorder();

    QLabel* m_header;
    // This field and the five after it are reached through their MEMBER properties, so a write
    // stores the value and runs no code of this class. A value that should redraw something needs
    // a WRITE setter instead.
    int32_t m_maskColor = 0;
    int32_t m_backgroundMaskColor = 0;
    int32_t m_appearance = 4;
    int32_t m_appearanceThemes = 3;
    bool m_cornerTopLeft = true;
    bool m_cornerTopRight = true;
    int32_t m_foreColor = 0;
    int16_t m_borderWidth = 1;
    int32_t m_borderStyle = 1;
    // The colours from here on have no default in the class; the constructor's initialiser list
    // sets them, and a new one has to be added there too.
    int32_t m_borderColor;
    // The first digit is the column (0 left, 1 right) and the second the row (0 top, 1 bottom), so
    // m_header10 is the top right and m_header01 the bottom left.
    int32_t m_header00;
    int32_t m_header10;
    int32_t m_header01;
    int32_t m_header11;
    int32_t m_backColor;
};

} // namespace platform::controls

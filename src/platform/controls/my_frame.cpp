/*
 * Draws a bordered panel with a caption strip, using Qt's own frame drawing for the border and a
 * style sheet on a child label for the strip. Each colour or border setter stores its value and
 * then calls showBorder, showHeader or paintBackColor, which apply the stored state to the
 * widgets. The caption and its font have no copy here: the label itself holds them.
 */
#include "platform/controls/my_frame.h"

#include <QLabel>

#include "platform/controls/control_error.h"
#include "platform/controls/control_properties.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;

namespace platform::controls {

namespace {
// Height of the header strip, in pixels (300 twips).
constexpr int kHeaderHeight = 20;
} // namespace

MyFrame::MyFrame(const QString& caption, QWidget* parent)
    : QFrame(parent)
    , m_header(new QLabel(caption, this))
    , m_borderColor(RGB(80, 80, 80))
    , m_header00(RGB(252, 252, 254))
    , m_header10(RGB(252, 252, 254))
    , m_header01(RGB(80, 80, 80))
    , m_header11(RGB(80, 80, 80))
    , m_backColor(kButtonFace) {
    m_header->setObjectName(QStringLiteral("header"));
    markAsPart(m_header);
    m_header->setIndent(6);
    // Works on a copy of the label's font so that only the weight changes.
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    // One pixel is left free at the top, left and right for the default border line. The size is
    // provisional, as resizeEvent fits the strip again.
    m_header->setGeometry(1, 1, width() - 2, kHeaderHeight);
    showBorder();
    showHeader();
    setBackColor(m_backColor);
}

QString MyFrame::caption() const {
    return m_header->text();
}

void MyFrame::setCaption(const QString& caption) {
    m_header->setText(caption);
}

void MyFrame::setForeColor(int32_t colour) {
    m_foreColor = colour;
    showHeader();
}

QFont MyFrame::Font() const {
    return m_header->font();
}

void MyFrame::setFont(const QFont& font) {
    m_header->setFont(font);
}

void MyFrame::setBorderWidth(int16_t width) {
    // Zero passes this check; only negative widths are reported as invalid.
    if (width < 0) {
        raiseInvalidPropertyValue();
    }
    m_borderWidth = width;
    showBorder();
}

void MyFrame::setBorderStyle(int32_t style) {
    m_borderStyle = style;
    showBorder();
}

void MyFrame::setBorderColor(int32_t colour) {
    m_borderColor = colour;
    showBorder();
}

void MyFrame::setHeaderColorTopLeft(int32_t colour) {
    m_header00 = colour;
    showHeader();
}

void MyFrame::setHeaderColorTopRight(int32_t colour) {
    m_header10 = colour;
    showHeader();
}

void MyFrame::setHeaderColorBottomLeft(int32_t colour) {
    m_header01 = colour;
    showHeader();
}

void MyFrame::setHeaderColorBottomRight(int32_t colour) {
    m_header11 = colour;
    showHeader();
}

void MyFrame::setBackColor(int32_t colour) {
    m_backColor = colour;
    paintBackColor(this, colour, true);
}

void MyFrame::showBorder() {
    // A plain frame draws its line in the foreground colour.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, toQColor(m_borderColor));
    setPalette(p);
    // Any style but 0 gives the same box, so 1 and 2 look alike.
    setFrameShape(m_borderStyle == 0 ? QFrame::NoFrame : QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(m_borderWidth);
}

void MyFrame::showHeader() {
    // Qt shades in one direction: the header runs from its top-left colour down to its
    // bottom-left colour; the right-hand colours are kept as set.
    const auto css = [](int32_t c) { return toQColor(c).name(); };
    // The whole sheet is rebuilt each time from the stored colours, so a setter has to store
    // before it calls this. Colours go in as #rrggbb: RGB(80, 80, 80) becomes #505050. The font is
    // left out, so the one given to setFont stays in force.
    m_header->setStyleSheet(u"QLabel { color: %1; background: qlineargradient(x1:0, y1:0, x2:0, "
                            u"y2:1, stop:0 %2, stop:1 %3); }"_s.arg(
                                css(m_foreColor), css(m_header00), css(m_header01)));
}

void MyFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The label is in no layout, so its width has to follow the frame by hand; a frame 200 pixels
    // wide gets a strip of 198.
    m_header->setGeometry(1, 1, width() - 2, kHeaderHeight);
}

} // namespace platform::controls

/*
 * Fills its whole area with one colour; setting the colour schedules the repaint.
 */
#include "platform/controls/shape.h"

#include <QPainter>

#include "platform/controls/win_colour.h"

namespace platform::controls {

Shape::Shape(QWidget* parent)
    : QWidget(parent)
    , m_fill(palette().color(QPalette::Button))
    , m_backColor(kButtonFace) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setFillColor(const QColor& colour) {
    m_fill = colour;
    update();
}

// Keeps the Windows value for reading back, while painting uses the QColor made from it.
void Shape::setBackColor(int32_t colour) {
    m_backColor = colour;
    setFillColor(toQColor(colour));
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_fill);
}

} // namespace platform::controls

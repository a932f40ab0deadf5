#include "platform/controls/shape.h"

#include <QPainter>

namespace platform::controls {

Shape::Shape(QWidget* parent)
    : QWidget(parent)
    , m_fill(palette().color(QPalette::Button)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setFillColor(const QColor& colour) {
    m_fill = colour;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_fill);
}

} // namespace platform::controls

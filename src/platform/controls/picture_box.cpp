#include "platform/controls/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/controls/control_properties.h"
#include "platform/controls/win_colour.h"

namespace platform::controls {

PictureBox::PictureBox(QWidget* parent)
    : QLabel(parent)
    , m_backColor(kButtonFace) {
    setBackColor(m_backColor);
}

void PictureBox::setBackColor(int32_t colour) {
    m_backColor = colour;
    paintBackColor(this, colour, true);
}

QImage* PictureBox::persistentImage() {
    if (m_image.size() != size()) {
        QImage image(size(), QImage::Format_RGB32);
        image.fill(toQColor(m_backColor));
        QPainter(&image).drawImage(0, 0, m_image);
        m_image = image;
    }
    return &m_image;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    if (!m_image.isNull()) {
        QPainter(this).drawImage(0, 0, m_image);
    }
    QLabel::paintEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Click();
    }
}

} // namespace platform::controls

/*
 * Keeps an optional image behind a label as a drawing surface that outlives repaints.
 * persistentImage creates or resizes it, callers draw into it through the returned pointer, and
 * paintEvent copies it to the screen.
 */
#include "platform/controls/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/controls/control_properties.h"
#include "platform/controls/win_colour.h"

namespace platform::controls {

namespace {
bool imagesFail = false;
} // namespace

void PictureBox::setImagesFailForTests(bool fail) {
    imagesFail = fail;
}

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
    if (imagesFail) {
        return nullptr;
    }
    const QSize area = contentsRect().size();
    // A null image measures 0 by 0 and would match an empty box, so it is tested separately.
    if (m_image.size() != area || m_image.isNull()) {
        QImage image(area, QImage::Format_RGB32);
        if (image.isNull()) {
            return nullptr;
        }
        image.fill(toQColor(m_backColor));
        // The old drawing stays at the top left: growing from 100 to 120 pixels wide adds 20
        // columns of background, and shrinking cuts it off.
        QPainter(&image).drawImage(0, 0, m_image);
        m_image = image;
    }
    return &m_image;
}

void PictureBox::Cls() {
    if (!m_image.isNull()) {
        m_image.fill(toQColor(m_backColor));
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    if (!m_image.isNull()) {
        // This temporary painter ends with the statement, before QLabel opens its own on the same
        // widget.
        QPainter(this).drawImage(contentsRect().topLeft(), m_image);
    }
    QLabel::paintEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the box and released outside is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Click();
    }
}

} // namespace platform::controls

#include "platform/controls/picture_box.h"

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

} // namespace platform::controls

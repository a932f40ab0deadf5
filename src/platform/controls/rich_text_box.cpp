#include "platform/controls/rich_text_box.h"

#include "platform/controls/control_properties.h"
#include "platform/controls/rtf_reader.h"
#include "platform/controls/win_colour.h"

namespace platform::controls {

RichTextBox::RichTextBox(QWidget* parent)
    : QTextEdit(parent)
    , m_backColor(kWindowBackground) {
    setAcceptRichText(false);
    setBackColor(m_backColor);
}

void RichTextBox::setBackColor(int32_t colour) {
    m_backColor = colour;
    paintBackColor(this, colour, false);
}

void RichTextBox::loadRichText(const QByteArray& contenu) {
    readRichText(contenu, *document());
}

} // namespace platform::controls

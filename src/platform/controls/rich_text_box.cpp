#include "platform/controls/rich_text_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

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

int RichTextBox::place() const {
    return m_longueurMax - static_cast<int>(toPlainText().size()) +
           static_cast<int>(textCursor().selectedText().size());
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
    if (m_longueurMax > 0 && source != nullptr && source->text().size() > place()) {
        emit CollageTropLong(m_longueurMax);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void RichTextBox::keyPressEvent(QKeyEvent* event) {
    const QString frappe = event->text();
    const bool ecrit = !frappe.isEmpty() && (frappe.at(0).isPrint() || frappe.at(0) == u'\r');
    if (m_longueurMax > 0 && ecrit && !(event->modifiers() & Qt::ControlModifier) &&
        static_cast<int>(frappe.size()) > place()) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::loadRichText(const QByteArray& contenu) {
    readRichText(contenu, *document());
}

} // namespace platform::controls

/*
 * Holds user input to the length limit: keyPressEvent and insertFromMimeData both ask place() how
 * many characters still fit before they hand over to QTextEdit. loadRichText writes straight to
 * the document without that check, so loaded content may be longer than the limit.
 */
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

// With a limit of 100, 95 characters present and 3 of them selected, 8 fit. The result means
// nothing when the limit is 0, so callers test that first.
int RichTextBox::place() const {
    return m_lengthLimit - static_cast<int>(toPlainText().size()) +
           static_cast<int>(textCursor().selectedText().size());
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
    if (m_lengthLimit > 0 && source != nullptr && source->text().size() > place()) {
        emit pasteTooLong(m_lengthLimit);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void RichTextBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Arrows and Backspace carry no printable text, so they still work in a full box.
    const bool typesText = !typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == u'\r');
    if (m_lengthLimit > 0 && typesText && !(event->modifiers() & Qt::ControlModifier) &&
        static_cast<int>(typed.size()) > place()) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::loadRichText(const QByteArray& content) {
    readRichText(content, *document());
}

} // namespace platform::controls

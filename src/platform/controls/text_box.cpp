#include "platform/controls/text_box.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QProxyStyle>

#include "platform/controls/control_properties.h"
#include "platform/controls/win_colour.h"

namespace platform::controls {

namespace {

// The system masks passwords with "*", where Qt's styles draw a dot.
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter) {
            return u'*';
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TextBox::TextBox(QWidget* parent)
    : QLineEdit(parent)
    , m_backColor(kWindowBackground) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        // A text the program puts into a box the user is not in shows from its first
        // character, where QLineEdit would show its end. A text set by code leaves the box
        // unmodified; an edit of the user's marks it modified before this signal.
        if (!hasFocus() && !isModified()) {
            setCursorPosition(0);
        }
        if (now != m_last) {
            m_last = now;
            emit Change();
        }
    });
}

void TextBox::setPasswordMask(bool masked) {
    if (masked) {
        auto* style = new StarPasswordStyle();
        style->setParent(this);
        setStyle(style);
        setEchoMode(QLineEdit::Password);
    } else {
        setEchoMode(QLineEdit::Normal);
    }
}

void TextBox::setBackColor(int32_t colour) {
    m_backColor = colour;
    paintBackColor(this, colour, false);
}

void TextBox::setLengthLimit(int limit) {
    setMaxLength(limit);
}

void TextBox::pasteIfItFits() {
    const QString pasted = QGuiApplication::clipboard()->text();
    if (text().size() - selectedText().size() + pasted.size() > maxLength()) {
        emit pasteTooLong(maxLength());
        return;
    }
    paste();
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Paste && !isReadOnly()) {
        pasteIfItFits();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* pasteAction = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        disconnect(pasteAction, &QAction::triggered, nullptr, nullptr);
        connect(pasteAction, &QAction::triggered, this, [this] { pasteIfItFits(); });
    }
    menu->popup(event->globalPos());
}

} // namespace platform::controls

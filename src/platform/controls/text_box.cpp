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

// A box whose text the program set is shown from its start with the caret parked there; the
// caret goes back to the end, where QLineEdit leaves it after a set text, when keys come before
// the user put it anywhere, so typing still adds to the text. A click puts it where it lands.
const char* const kParkedAtStart = "feedmillParkedAtStart";

class ClickUnparks : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            watched->setProperty(kParkedAtStart, false);
        }
        return false;
    }
};

} // namespace

TextBox::TextBox(QWidget* parent)
    : QLineEdit(parent)
    , m_backColor(kWindowBackground) {
    installEventFilter(new ClickUnparks(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        // A text the program puts into a box the user is not in shows from its first
        // character, where QLineEdit would show its end. A text set by code leaves the box
        // unmodified; an edit of the user's marks it modified before this signal.
        if (!hasFocus() && !isModified()) {
            setCursorPosition(0);
            setProperty(kParkedAtStart, true);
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
    if (property(kParkedAtStart).toBool()) {
        setProperty(kParkedAtStart, false);
        if (cursorPosition() == 0 && !hasSelectedText()) {
            end(false);
        }
    }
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

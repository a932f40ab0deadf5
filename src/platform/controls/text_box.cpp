#include "platform/controls/text_box.h"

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

} // namespace platform::controls

#pragma once

#include <QLineEdit>
#include <QString>
#include <cstdint>

namespace platform::controls {

// Stand-in of the single-line text box. Change is raised only when the text really changes, by
// the user or by code; a password box shows every character as "*".
class TextBox : public QLineEdit {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "TextBox")
    Q_PROPERTY(int32_t BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int32_t Appearance MEMBER m_appearance)

public:
    explicit TextBox(QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("TextBox"); }

    QString Text() const { return text(); }
    // Read-only, as the system's Locked property.
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
    // Shows every character as "*" (true) or as typed.
    void setPasswordMask(bool masked);

    // The entry field's colour, a Windows colour value (a read-only box filled by the program
    // is the button shadow's grey, which the look keeps).
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t colour);

    // At most `limit` characters: typing stops there and a paste that does not fit is refused
    // whole (pasteTooLong), where QLineEdit would cut it.
    void setLengthLimit(int limit);
    // Whether `text` fits the limit; code that sets a text the user chose checks it first.
    bool fits(const QString& text) const { return text.size() <= maxLength(); }

signals:
    void Change();
    // A paste was refused because the text would pass `limit` characters.
    void pasteTooLong(int limit);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Pastes the clipboard's text unless the result would pass the limit.
    void pasteIfItFits();

    QString m_last;
    int32_t m_backColor;
    // 0 flat, 1 sunken: Qt's frame stands for both.
    int32_t m_appearance = 1;
};

} // namespace platform::controls

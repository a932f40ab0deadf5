#pragma once

#include <QLineEdit>
#include <QString>

namespace platform::controls {

// Stand-in of the single-line text box. Change is raised only when the text really changes, by
// the user or by code; a password box shows every character as "*".
class TextBox : public QLineEdit {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "TextBox")

public:
    explicit TextBox(QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("TextBox"); }

    QString Text() const { return text(); }
    // Read-only, as the system's Locked property.
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
    // Shows every character as "*" (true) or as typed.
    void setPasswordMask(bool masked);

signals:
    void Change();

private:
    QString m_last;
};

} // namespace platform::controls

#pragma once

#include <QByteArray>
#include <QTextEdit>
#include <cstdint>

namespace platform::controls {

// The rich text box; the program reads and writes its text as plain text.
class RichTextBox : public QTextEdit {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "RichTextBox")
    Q_PROPERTY(int32_t BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QString Text READ Text WRITE setText)

public:
    explicit RichTextBox(QWidget* parent = nullptr);

    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t colour);
    QString Text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    // Shows a rich text file's content, formatting included (plain Windows-1252 text when it is
    // not rich text); Text() gives its plain text.
    void loadRichText(const QByteArray& contenu);

private:
    int32_t m_backColor;
};

} // namespace platform::controls

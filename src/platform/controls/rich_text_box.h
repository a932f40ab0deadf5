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
    // At most `limit` characters: typing stops there and a paste or a drop that does not fit
    // is refused whole (pasteTooLong). 0 for no limit.
    void setLengthLimit(int limit) { m_lengthLimit = limit; }
    int lengthLimit() const { return m_lengthLimit; }
    // Shows a rich text file's content, formatting included (plain Windows-1252 text when it is
    // not rich text); Text() gives its plain text.
    void loadRichText(const QByteArray& content);

signals:
    // A paste was refused because the text would pass `limit` characters.
    void pasteTooLong(int limit);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The characters left when the selection is replaced.
    int place() const;

    int32_t m_backColor;
    int m_lengthLimit = 0;
};

} // namespace platform::controls

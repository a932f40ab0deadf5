#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace platform::controls {

// Stand-in of the framed panel: a frame with its header caption across the top; the controls it
// holds are its children.
class MyFrame : public QFrame {
    Q_OBJECT

public:
    explicit MyFrame(const QString& caption = QString(), QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("MyFrame"); }

    QString caption() const;
    void setCaption(const QString& caption);
    // The header strip that carries the caption.
    QLabel* header() const { return m_header; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_header;
};

} // namespace platform::controls

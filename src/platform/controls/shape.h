#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace platform::controls {

// Stand-in of the shape control: a filled rectangle without border, drawn behind the controls
// of its container. It takes no mouse input, so the controls over it stay reachable.
class Shape : public QWidget {
    Q_OBJECT

public:
    explicit Shape(QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("Shape"); }

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};

} // namespace platform::controls

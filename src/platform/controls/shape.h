#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace platform::controls {

// Stand-in of the shape control: a filled rectangle without border, drawn behind the controls
// of its container. It takes no mouse input, so the controls over it stay reachable.
class Shape : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "Shape")
    Q_PROPERTY(int32_t BackColor READ BackColor WRITE setBackColor)

public:
    explicit Shape(QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("Shape"); }

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& colour);
    // The fill as a Windows colour value.
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    int32_t m_backColor;
};

} // namespace platform::controls

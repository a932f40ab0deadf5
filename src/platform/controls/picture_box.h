#pragma once

#include <QLabel>
#include <cstdint>

namespace platform::controls {

// The picture box: a surface that shows a picture on its background colour.
class PictureBox : public QLabel {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "PictureBox")
    Q_PROPERTY(int32_t BackColor READ BackColor WRITE setBackColor)

public:
    explicit PictureBox(QWidget* parent = nullptr);

    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t colour);

private:
    int32_t m_backColor;
};

} // namespace platform::controls

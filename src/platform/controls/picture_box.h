#pragma once

#include <QImage>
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

    // The persistent drawing: an image of the box's size, first filled with its background,
    // shown in place of the background from then on. Made on first request.
    QImage* persistentImage();

signals:
    // A left-button press released over the box.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int32_t m_backColor;
    QImage m_image;
};

} // namespace platform::controls

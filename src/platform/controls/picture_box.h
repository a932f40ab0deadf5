#pragma once

#include <QImage>
#include <QLabel>
#include <cstdint>

#include "platform/controls/twips.h"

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

    // The persistent drawing: an image of the box's inner size (inside its border), first
    // filled with its background, shown in place of the background from then on. Made on first
    // request; null when the image cannot be made.
    QImage* persistentImage();

    // Drawing goes to the persistent image while this is on (the default).
    bool AutoRedraw() const { return m_autoRedraw; }
    void setAutoRedraw(bool on) { m_autoRedraw = on; }
    // Clears the drawing back to the background colour.
    void Cls();
    // The inner size in pixels, and the outer height in twips (15 twips a pixel).
    int ScaleWidth() const { return contentsRect().width(); }
    int ScaleHeight() const { return contentsRect().height(); }
    int32_t HeightTwips() const { return height() * kTwipsPerPixel; }

    // Tests make the persistent images impossible to create, as when memory runs out.
    static void setImagesFailForTests(bool fail);

signals:
    // A left-button press released over the box.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int32_t m_backColor;
    QImage m_image;
    bool m_autoRedraw = true;
};

} // namespace platform::controls

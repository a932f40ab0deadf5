/*
 * Times one painting of the colour picker's window through Cls_ColorPicker, then a similar layout
 * drawn straight with QPainter. Both benchmarks first start the shared offscreen application,
 * build their pictures and window image outside the timed loop, and repaint the same pixels on
 * each pass. The plain version leaves out the two DrawEdge calls, so the gap between the results
 * includes them.
 */
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "colourpicker/cls_color_picker.h"
#include "colourpicker/frm_color_picker.h"
#include "platform/controls/win_colour.h"

using colourpicker::Cls_ColorPicker;
using colourpicker::Picture;

namespace {

// QApplication keeps referring to argc and argv, so they are static like the object itself. The
// platform must be set before the first call constructs it; later calls return the same instance.
QApplication& application() {
    static int argc = 1;
    static char name[] = "colour_picker_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

Picture filledPicture(int width, int height, int32_t colour) {
    Cls_ColorPicker s;
    s.Init(width, height);
    s.Cls(colour);
    return s.Image();
}

// One painting of the colour picker's window on its persistent 686 x 327 image: background,
// the field's and the bar's edges and frames, both pictures, the marker's three rings, the arrow.
void BM_DialogPainting(benchmark::State& state) {
    application();
    QImage window(686, 327, QImage::Format_RGB32);
    const Picture field = filledPicture(300, 302, 0x3080C0);
    const Picture bar = filledPicture(16, 302, 0xC08030);
    const Picture arrow = colourpicker::arrowPicture();
    for (auto _ : state) {
        Cls_ColorPicker s;
        s.Init(686, 327, nullptr, &window);
        s.Cls(platform::controls::kButtonFace);
        s.DrawEdge(6, 2, 310, 308, 2, 15);
        s.FrameRect(7, 3, 309, 307, 0);
        s.DrawEdge(312, 2, 332, 308, 2, 15);
        s.FrameRect(313, 3, 331, 307, 0);
        s.PaintPicture(field, 8, 4);
        s.PaintPicture(bar, 314, 4);
        // From the outside in: black at radius 5, white at 4, black at 3.
        for (const int r : {5, 4, 3}) {
            s.DrawEllipse(158 - r, 154 - r, 158 + r, 154 + r, r == 4 ? 0xFFFFFF : 0);
        }
        s.PaintPicture(arrow, 308, 150);
        s.Destroy();
        benchmark::DoNotOptimize(window.constBits());
    }
}
BENCHMARK(BM_DialogPainting)->Unit(benchmark::kMicrosecond);

// The same drawing with QPainter alone, as a floor.
void BM_PlainQPainterPainting(benchmark::State& state) {
    application();
    QImage window(686, 327, QImage::Format_RGB32);
    QImage field(300, 302, QImage::Format_RGB32);
    // The same colour as 0x3080C0 above, whose low byte is red: C0, 80, 30.
    field.fill(QColor(0xC0, 0x80, 0x30));
    QImage bar(16, 302, QImage::Format_RGB32);
    bar.fill(QColor(0x30, 0x80, 0xC0));
    const QImage arrow = colourpicker::arrowPicture().image;
    for (auto _ : state) {
        QPainter p(&window);
        p.fillRect(window.rect(), QColor(240, 240, 240));
        p.setPen(QColor(Qt::black));
        // A one-pixel pen covers one pixel more than the given size: width 301 from x = 7 ends on
        // 308, just inside FrameRect's right bound of 309.
        p.drawRect(7, 3, 301, 303);
        p.drawRect(313, 3, 17, 303);
        p.drawImage(8, 4, field);
        p.drawImage(314, 4, bar);
        for (const int r : {5, 4, 3}) {
            // Likewise, radius 5 gives size 9, which paints 10 pixels, 153 to 162.
            p.drawEllipse(QRect(158 - r, 154 - r, 2 * r - 1, 2 * r - 1));
        }
        p.drawImage(308, 150, arrow);
        p.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}
BENCHMARK(BM_PlainQPainterPainting)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

#include <QApplication>

#include <benchmark/benchmark.h>

#include "colourpicker/frm_color_picker.h"
#include "colourpicker/gradient_renderers.h"

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "frm_color_picker_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The dialog shown in the hue mode, a button held down on the bar and on the field.
FrmColorPicker* shownDialog() {
    application();
    FrmColorPicker* w = FrmColorPicker::instance();
    w->show();
    QApplication::processEvents();
    w->setColor(0x3080C0);
    w->PvRefresh();
    w->repaint();
    w->state.PvBBarDown = true;
    w->state.PvBRectDown = true;
    return w;
}

// The dialog goes before the application does.
void unloadDialog() {
    FrmColorPicker::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One move along the bar: a new hue, so the field is rebuilt, the texts written and the window
// repainted.
void BM_BarMoveHueMode(benchmark::State& state) {
    FrmColorPicker* w = shownDialog();
    int py = 0;
    colourpicker::RendererCallCount calls;
    for (auto _ : state) {
        py = (py + 7) % 302;
        w->imgBar_MouseMove(3, py);
    }
    state.counters["field rebuilds"] = static_cast<double>(calls[colourpicker::Renderer::RectHue]) /
                                       static_cast<double>(state.iterations());
}
BENCHMARK(BM_BarMoveHueMode)->Unit(benchmark::kMillisecond);

// One move across the field: saturation and brightness change, no picture is rebuilt.
void BM_FieldMoveHueMode(benchmark::State& state) {
    FrmColorPicker* w = shownDialog();
    int p = 0;
    for (auto _ : state) {
        p = (p + 7) % 300;
        w->ImgRect_MouseMove(p, 301 - p);
    }
    unloadDialog();
}
BENCHMARK(BM_FieldMoveHueMode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

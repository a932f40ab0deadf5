/*
 * Times the colour picker's renderers on one fixed picker state, with four rectangle renderers
 * measured beside their Accel counterparts. Each benchmark wraps one renderer in a lambda and
 * hands it to render, which makes sure the application exists and then draws one picture per pass.
 * The application and the state are function-local statics, built at first use and shared by all
 * the benchmarks.
 */
#include <QApplication>
#include <functional>

#include <benchmark/benchmark.h>

#include "colourpicker/gradient_accel.h"
#include "colourpicker/gradient_renderers.h"
#include "colourpicker/picker_state.h"

using namespace colourpicker;

namespace {

// QApplication keeps referring to argc and argv, so both are static and last as long as it does.
// The platform is set before the constructor reads it and replaces a value from outside.
QApplication& application() {
    static int argc = 1;
    static char name[] = "gradient_renderers_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The state after the dialog's first resize.
const PickerState& dialogState() {
    // The lambda runs at the first call only. The result is const, so no renderer can change the
    // input of the next one.
    static const PickerState state = [] {
        PickerState s;
        fillWebSafeTable(s);
        setPictureSizes(s);
        return s;
    }();
    return state;
}

// One picture, from the first pixel to the extracted picture.
void render(benchmark::State& state, const std::function<Picture(const PickerState&)>& renderer) {
    application();
    for (auto _ : state) {
        // The picture is freed at the end of each pass, so its release is timed too. constBits
        // reaches the pixels without making the image copy them.
        const Picture p = renderer(dialogState());
        benchmark::DoNotOptimize(p.image.constBits());
    }
}

void BM_BarHue(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateBarHue(st); });
}
void BM_BarSaturation(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateBarSaturation(st, 200, 80); });
}
void BM_BarBrightness(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateBarBrightness(st, 200, 60); });
}
void BM_BarRGB(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateBarRGB(st, 1); });
}
void BM_RectHue(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateRectHue(st, {200, 100, 100}); });
}
// Takes the same colour as BM_RectHue so that the two times compare directly; the other Accel
// benchmarks repeat their plain one's arguments likewise.
void BM_RectHueAccel(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateRectHueAccel(st, {200, 100, 100}); });
}
void BM_RectSaturation(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateRectSaturation(st, 60); });
}
void BM_RectSaturationAccel(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateRectSaturationAccel(st, 60); });
}
void BM_RectBrightness(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateRectBrightness(st, 80); });
}
void BM_RectBrightnessAccel(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateRectBrightnessAccel(st, 80); });
}
void BM_RectRGB(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateRectRGB(st, 128, 0); });
}
void BM_RectRGBAccel(benchmark::State& s) {
    render(s, [](const PickerState& st) { return PvCreateRectRGBAccel(st, 128, 0); });
}

BENCHMARK(BM_BarHue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarSaturation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarBrightness)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarRGB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectHue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectHueAccel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectSaturation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectSaturationAccel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectBrightness)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectBrightnessAccel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectRGB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectRGBAccel)->Unit(benchmark::kMicrosecond);

} // namespace

// The library's own main creates no QApplication, which is why render does.
BENCHMARK_MAIN();

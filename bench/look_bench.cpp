/*
 * Times the styling of whole windows by LookFenetre and the redrawing of the slider. The two
 * window benchmarks first create a World, which points the program at a temporary folder, and then
 * share look for the timed loop. The slider benchmark needs only the application. World is
 * declared before the window in both cases, so the folder outlasts it.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <memory>

#include <benchmark/benchmark.h>

#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "look/lib_look.h"
#include "look/slider.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/my_frame.h"
#include "platform/controls/property_bag.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/shape.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"

namespace {

// The arguments are static because QApplication refers to them for its whole life. A second call
// returns the same application.
QApplication& application() {
    static int argc = 1;
    static char name[] = "look_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A private world for the options window's load.
struct World {
    // The application and the folders have to be in place before FrmSetup::instance() loads the
    // options window.
    World() {
        application();
        qputenv("TARVIK_ROOT", dir.path().toUtf8());
        qputenv("TARVIK_PROGRAM_FOLDER", "C:\\Tarvik\\");
        QDir().mkpath(dir.path() + QStringLiteral("/c/Tarvik"));
        Lib_Public::PbSDossierProgramme = QStringLiteral("C:\\Tarvik\\");
    }
    // The log list is global, so its entries are cleared here and do not pile up from one run to
    // the next.
    ~World() { common::logControls().ListeLogTemp.clear(); }
    QTemporaryDir dir;
};

void look(QWidget* window, benchmark::State& state) {
    Lib_Look::PbLStyleLook = 17;
    // The same window is styled in each pass, so passes after the first work on controls that
    // already have the look.
    for (auto _ : state) {
        Lib_Look::LookFenetre(window, 1);
    }
    // Counts descendants at every depth, including widgets that the controls create inside
    // themselves.
    state.counters["controls"] = static_cast<double>(window->findChildren<QWidget*>().size());
}

// The options window as the start-up loads it.
void BM_LookFenetreFrmSetup(benchmark::State& state) {
    World world;
    look(FrmSetup::instance(), state);
    FrmSetup::unload();
}
BENCHMARK(BM_LookFenetreFrmSetup)->Unit(benchmark::kMillisecond);

// A window of the options window's make-up: a tab control whose pages hold panels of text boxes,
// lists, check boxes and labels, 400 controls in all.
void BM_LookFenetre400Controls(benchmark::State& state) {
    // 8 pages of 4 panels with 3 rows of 4 controls make 384, and the 32 frames bring that to 416.
    // Each is owned by its parent and goes with the window.
    World world;
    QWidget window;
    new platform::controls::Shape(&window);
    auto* tabs = new platform::controls::SftTabs(&window);
    for (int page = 0; page < 8; ++page) {
        QWidget* p = tabs->addPage(QStringLiteral("Page %1").arg(page));
        for (int panel = 0; panel < 4; ++panel) {
            auto* frame = new platform::controls::MyFrame(QStringLiteral("Cadre"), p);
            for (int row = 0; row < 3; ++row) {
                new QLabel(QStringLiteral("..."), frame);
                new platform::controls::TextBox(frame);
                new platform::controls::CheckBox(QString(), frame);
                new platform::controls::ComboBox(frame);
            }
        }
    }
    look(&window, state);
}
BENCHMARK(BM_LookFenetre400Controls)->Unit(benchmark::kMillisecond);

// 10,000 Value assignments on the main window's horizontal slider, each a full redraw and a
// Change, as a drag's mouse moves come in.
void BM_Slider10000Values(benchmark::State& state) {
    application();
    QWidget host;
    host.resize(300, 100);
    host.show();
    auto* slider = new Slider(&host);
    platform::controls::PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Min"), 88, -100);
    bag.WriteProperty(QStringLiteral("Max"), 144, 100);
    bag.setExtent(QSize(145, 20));
    slider->loadSaved(bag);
    int changes = 0;
    QObject::connect(slider, &Slider::Change, &host, [&] { ++changes; });
    for (auto _ : state) {
        for (int i = 0; i < 10'000; ++i) {
            // The values run from 88 to 144, the slider's own limits, and then start again at 88.
            // Neighbouring values always differ, so no assignment repeats the current value.
            slider->LetValue(88 + i % 57);
        }
    }
    benchmark::DoNotOptimize(changes);
    // Lets the library report a rate per assignment rather than per pass of 10,000.
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_Slider10000Values)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

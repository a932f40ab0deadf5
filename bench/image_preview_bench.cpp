#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"

namespace {

// A photograph-like 4000 × 3000 JPEG (noise over a gradient, so it does not compress to
// nothing), saved twice so that each refresh sees a new path.
struct World {
    World() {
        pointEnvironmentAt(dir.path());
        QDir().mkpath(dir.path() + QStringLiteral("/drives/c/Images"));
        QImage image(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = static_cast<int>(random.bounded(64));
                line[x] = qRgb((x / 16 + noise) & 255, (y / 12 + noise) & 255, (x + y) / 28 & 255);
            }
        }
        for (const char* name : {"/drives/c/Images/photo_a.jpg", "/drives/c/Images/photo_b.jpg"}) {
            image.save(dir.path() + QString::fromLatin1(name), "JPG", 90);
        }
        platform::win::setMsgBoxAnswerer(
            [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbOK; });
    }
    ~World() {
        platform::win::setMsgBoxAnswerer({});
        common::logControls().ListeLogTemp.clear();
    }
    QTemporaryDir dir;
};

// The preview refresh of the show page when its image path changes: own size, preview, format
// and size texts, the size mode and the locked proportions.
void BM_FichierImageChange4000x3000Jpeg(benchmark::State& state) {
    World world;
    Frm_Main* main = Frm_Main::instance();
    main->show();
    main->OptionEmissionImageTaille[0]->setChecked(true);
    main->CheckEmission[1]->setValue(1);
    bool a = false;
    for (auto _ : state) {
        a = !a;
        main->TexteEmission[17]->setText(a ? QStringLiteral("C:\\Images\\photo_a.jpg")
                                           : QStringLiteral("C:\\Images\\photo_b.jpg"));
    }
    if (main->TexteEmissionImageLargeurDefault->Text() != QStringLiteral("4000")) {
        state.SkipWithError("the picture was not read");
    }
    Frm_Main::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_FichierImageChange4000x3000Jpeg)->Unit(benchmark::kMillisecond);

// One full decode of the same file, for comparison.
void BM_FullDecode4000x3000Jpeg(benchmark::State& state) {
    World world;
    const QString path = world.dir.path() + QStringLiteral("/drives/c/Images/photo_a.jpg");
    for (auto _ : state) {
        QImage image(path);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_FullDecode4000x3000Jpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}

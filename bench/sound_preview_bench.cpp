// The main window's 100 ms tick with and without a preview playing on the null output, the CPU
// of a one-minute preview, and the start of the audio output.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>

#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "common/lib_public_globals.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "settings/frm_setup.h"
#include "sound/lib_directx.h"

using namespace Qt::StringLiterals;

namespace {

// Fixture shared by the benchmarks below: a temporary folder laid out as drive C, a 70-second
// stereo tone encoded by ffmpeg, and the main and options windows. The environment and the sound
// file are prepared before Frm_Main::instance() first creates the window.
struct World {
    World() {
        const QString r = dir.path();
        pointEnvironmentAt(r);
        qputenv("TARVIK_AUDIO_NULL_ONLY", "1");
        QDir().mkpath(r + u"/drives/c/Out"_s);
        QDir().mkpath(r + u"/drives/c/Windows/System32"_s);
        QFile(r + u"/drives/c/Windows/System32/amp3dj.ocx"_s).open(QIODevice::WriteOnly);
        // The tone lasts 70 seconds so that it outlasts the 60-second wait of the one-minute
        // benchmark.
        QProcess::execute(u"ffmpeg"_s,
                          {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                           u"sine=frequency=440:duration=70"_s, u"-ac"_s, u"2"_s, u"-c:a"_s,
                           u"libmp3lame"_s, r + u"/drives/c/Out/minute.mp3"_s});
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        // Every message box is answered No at once, so none can hold up a run.
        platform::win::setMsgBoxAnswerer(
            [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbNo; });
        main = Frm_Main::instance();
        FrmSetup::instance();
        main->TexteArticle[16]->setText(u"C:\\Out\\minute.mp3"_s);
        // In milliseconds, and equal to the 70 seconds given to ffmpeg; change both together.
        main->PvLDureeSon = 70000;
    }
    QTemporaryDir dir;
    Frm_Main* main = nullptr;
};

World& world() {
    // Built at the first call, which comes from a running benchmark, so main has already created
    // the QApplication that widgets need.
    static World w;
    return w;
}

void BM_TickWithoutPreview(benchmark::State& state) {
    Frm_Main* main = world().main;
    for (auto _ : state) {
        main->TimerMain_Timer();
    }
}
BENCHMARK(BM_TickWithoutPreview);

void BM_TickWhilePlaying(benchmark::State& state) {
    Frm_Main* main = world().main;
    // Started outside the loop, so the start is not part of the tick's time.
    main->PlaySoundFile(0, 0);
    for (auto _ : state) {
        main->TimerMain_Timer();
    }
    main->StopSoundFile(0);
}
BENCHMARK(BM_TickWhilePlaying)->Unit(benchmark::kMicrosecond);

// The program's CPU over a one-minute preview with the 100 ms tick running, per cent of a core.
void BM_OneMinutePreviewCpu(benchmark::State& state) {
    Frm_Main* main = world().main;
    for (auto _ : state) {
        // The timer fires only while the event loop below runs; the other benchmarks call the tick
        // directly instead.
        main->TimerMain->start();
        // Processor time of the whole process, so work done on other threads counts too.
        const std::clock_t cpuStart = std::clock();
        QElapsedTimer wall;
        wall.start();
        main->PlaySoundFile(0, 0);
        QEventLoop wait;
        QTimer::singleShot(60000, &wait, &QEventLoop::quit);
        wait.exec();
        // With 1.2 s of processor time over 60,000 ms of wall time, cpuMs is 1200 and the counter
        // shows 2 per cent.
        const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        state.counters["cpu_percent"] = 100.0 * cpuMs / static_cast<double>(wall.elapsed());
        main->StopSoundFile(0);
        main->TimerMain->stop();
    }
}
// A single pass, since each one takes a full minute.
BENCHMARK(BM_OneMinutePreviewCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// The start of output 0 as the options window's load makes it, on a released component.
void BM_InitDirectXOut(benchmark::State& state) {
    world();
    for (auto _ : state) {
        // Releasing the component and resetting the state are kept out of the measured time.
        state.PauseTiming();
        if (Lib_DirectX::PbTLecteurDirectX[0].Ouvert) {
            Frm_Main::Amp3dj1(0).release();
        }
        Lib_DirectX::resetAudioState();
        state.ResumeTiming();
        Lib_DirectX::InitDirectXOut(0, 0);
    }
}
BENCHMARK(BM_InitDirectXOut)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication, whose constructor chooses the platform; offscreen needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench_world.h"
#include "common/date_vb.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "mainwindow/frm_main.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;

namespace {

struct World {
    World() {
        const QString r = dir.path();
        pointEnvironmentAt(r);
        QDir().mkpath(r + u"/drives/c/Out"_s);
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        platform::win::setMsgBoxAnswerer(
            [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbNo; });
        main = Frm_Main::instance();
        FrmSetup::instance();
    }
    ~World() {
        Lib_Public::PbBSetupModifGeneral = false;
        FrmSetup::unload();
        Frm_Main::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        common::logControls().ListeLog.clear();
        common::logControls().ListeLogTemp.clear();
    }
    QTemporaryDir dir;
    Frm_Main* main = nullptr;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One name from a pattern that holds every keyword and a date field with every code.
void BM_DetermineNomFichierSon(benchmark::State& state) {
    World world;
    const QString pattern = u"<Id_Emission>_<Titre_Emission>_<Id_Article>_<Titre_Article>_"
                            "<Ordre_Article>_<Lib_TK>_<Lib_Categorie>_<yyyy-MM-dd-hh-mm-ss>"_s;
    const common::DateVb date = common::DateVb::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.main->DetermineNomFichierSon(
            pattern, date, u"Journal de 7h"_s, u"Infos"_s, u"POD00012"_s, u"La matinale"_s,
            u"ART00345"_s, u"L'invité: \"Paul\""_s, u"00003"_s));
    }
}
BENCHMARK(BM_DetermineNomFichierSon)->Unit(benchmark::kMicrosecond);

// A conversion whose converter runs 10 s: the program's processor time over that wait, with a
// 10 ms timer counting the window events that ran meanwhile.
void BM_ConvertWait10s(benchmark::State& state) {
    World world;
    const QString script = world.dir.path() + u"/converter.sh"_s;
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nexec sleep 10\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString converter = platform::win::fromNativePath(script);
    int64_t ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    for (auto _ : state) {
        ticks = 0;
        timer.start();
        const double cpu = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        benchmark::DoNotOptimize(world.main->ConvertSonV13(
            0, converter, u"mp3"_s, 44100, 128, u"C:\\In\\a.s48"_s, u"C:\\Out\\a.mp3"_s, true));
        const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
        timer.stop();
        state.counters["cpu_percent_of_a_core"] = 100.0 * (cpuSeconds() - cpu) / elapsed;
        state.counters["timer_events_per_s"] = static_cast<double>(ticks) / elapsed;
    }
}
BENCHMARK(BM_ConvertWait10s)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}

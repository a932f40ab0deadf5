/*
 * Times the main window's work on sound files: building a file name, waiting for an external
 * converter, and a whole conversion set beside ffmpeg alone. Each benchmark starts by building its
 * own World, which points the program at a temporary folder and creates the forms, and tears it
 * down on return, because forms, globals and log lists are shared by the whole process. The two
 * conversion benchmarks make a single pass and report through counters. The last one needs ffmpeg
 * with libmp3lame on the PATH, and FEEDMILL_CORE_CONVERTER defined as a string literal at build
 * time.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench_world.h"
#include "common/date_vb.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;

namespace {

struct World {
    World() {
        const QString r = dir.path();
        // Comes before the forms are created below, so that whatever they read at creation is
        // already looked up under the temporary folder.
        pointEnvironmentAt(r);
        QDir().mkpath(r + u"/drives/c/Out"_s);
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        // Nobody is there to click during a run, so a message box gets its answer here. The
        // answerer stays installed after the World is gone.
        platform::win::setMsgBoxAnswerer(
            [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbNo; });
        main = Frm_Main::instance();
        FrmSetup::instance();
    }
    // The body runs before the members are destroyed, so the temporary folder still exists while
    // the forms unload.
    ~World() {
        Lib_Public::PbBSetupModifGeneral = false;
        FrmSetup::unload();
        Frm_Main::unload();
        // Objects given to deleteLater() normally wait for an event loop. Sending their deletion
        // here removes them now, so none survives into the next World.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        common::logControls().ListeLog.clear();
        common::logControls().ListeLogTemp.clear();
    }
    QTemporaryDir dir;
    Frm_Main* main = nullptr;
};

// User plus system time of this process, all threads included: 1 s and 250,000 µs count as 1.25.
// RUSAGE_SELF leaves out child processes, so the work of ffmpeg or of a converter started as a
// child does not show.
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
    // Taken once, so that every iteration formats the same date and reading the clock is not
    // measured.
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
        // The inner block closes the file before the converter starts: the text is flushed, and
        // Linux refuses to execute a file still open for writing.
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        // With exec, sleep replaces the shell, so the process started is the one that waits.
        f.write("#!/bin/sh\nexec sleep 10\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString converter = platform::win::fromNativePath(script);
    int64_t ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    // Ticks are counted only while the conversion lets events run. A wait that blocked the thread
    // would leave the count near 0, a fully responsive one brings it close to 100 per second.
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
        // Half a second of processor time over a 10 s wait gives 5 percent.
        state.counters["cpu_percent_of_a_core"] = 100.0 * (cpuSeconds() - cpu) / elapsed;
        state.counters["timer_events_per_s"] = static_cast<double>(ticks) / elapsed;
    }
}
BENCHMARK(BM_ConvertWait10s)->Iterations(1)->Unit(benchmark::kSecond);

// The sound of the conversion benchmarks: an hour (FEEDMILL_BENCH_SOUND_SECONDS) of a sine at
// -12 dBFS between two 2 s silences, as the suite keeps it (MPEG-1 Layer II, 48 kHz, 256 kbit/s).
QString longSound(const QString& folder) {
    // Has to be above 4, since the two silences take 4 s of the total: 3600 gives a sine of 3596
    // s.
    const int seconds = qEnvironmentVariableIsSet("FEEDMILL_BENCH_SOUND_SECONDS")
                            ? qEnvironmentVariableIntValue("FEEDMILL_BENCH_SOUND_SECONDS")
                            : 3600;
    const QString path = folder + u"/Long.s48"_s;
    QProcess::execute(u"ffmpeg"_s,
                      {u"-nostdin"_s, u"-y"_s, u"-loglevel"_s, u"error"_s, u"-filter_complex"_s,
                       u"anullsrc=r=48000:cl=stereo:d=2[a];sine=f=440:r=48000:d=%1,volume=-12dB,"
                       u"pan=stereo|c0=c0|c1=c0[b];anullsrc=r=48000:cl=stereo:d=2[c];"
                       u"[a][b][c]concat=n=3:v=0:a=1"_s.arg(seconds - 4),
                       u"-c:a"_s, u"mp2"_s, u"-b:a"_s, u"256k"_s, u"-f"_s, u"mp2"_s, path});
    return path;
}

// ConvertSon of an hour's ".s48" to mp3 44100 Hz 128 kbit/s through the converter stand-in,
// against ffmpeg's libmp3lame alone at the same settings; argument 1 adds both trims and "peak".
// Counters: the ratio of the two times, the overhead in seconds, the program's processor time
// during the wait.
void BM_ConvertSonAgainstFfmpeg(benchmark::State& state) {
    World world;
    const QString root = world.dir.path();
    const QString source = longSound(root + u"/drives/c/Out"_s);
    QDir().mkpath(root + u"/drives/c/Out"_s);
    // The entry holds the converter's folder, not its file: absolutePath() drops the file name.
    static_cast<void>(Lib_Main::SetRegValue(
        Lib_Main::HKEY_LOCAL_MACHINE,
        u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CoreConverter.exe"_s, u"Path"_s,
        platform::win::fromNativePath(
            QFileInfo(QStringLiteral(FEEDMILL_CORE_CONVERTER)).absolutePath()),
        1));
    FrmSetup* setup = FrmSetup::instance();
    if (state.range(0) == 1) {
        setup->CheckEffectActif[0]->setValue(1);
        setup->CheckEffetCutDebut->setValue(1);
        setup->CheckEffetCutFin->setValue(1);
        setup->OptionEffetTrim[1]->setChecked(true);
        setup->TexteEffetCutSeuil[0]->setText(u"-50"_s);
        setup->TexteEffetCutSeuil[1]->setText(u"100"_s);
        setup->CheckEffectActif[1]->setValue(1);
        setup->OptionEffetNormalise[0]->setChecked(true);
        setup->TexteEffetNormalisationMax->setText(u"8"_s);
    }
    for (auto _ : state) {
        // The benchmark's own time covers both conversions together, so the comparison is read
        // from the counters.
        QElapsedTimer wall;
        wall.start();
        QProcess::execute(u"ffmpeg"_s,
                          {u"-nostdin"_s, u"-y"_s, u"-loglevel"_s, u"error"_s, u"-i"_s, source,
                           u"-ar"_s, u"44100"_s, u"-ac"_s, u"2"_s, u"-c:a"_s, u"libmp3lame"_s,
                           u"-b:a"_s, u"128k"_s, u"-f"_s, u"mp3"_s, root + u"/alone.mp3"_s});
        const double alone = static_cast<double>(wall.elapsed()) / 1000.0;
        // Read after the ffmpeg run, so only the program's own conversion lies between the two
        // readings.
        const double cpu = cpuSeconds();
        wall.restart();
        bool wait = true;
        const bool ok =
            world.main->ConvertSon(0, u"mp3"_s, 44100, 128, platform::win::fromNativePath(source),
                                   u"C:\\Out\\a.mp3"_s, wait);
        const double converted = static_cast<double>(wall.elapsed()) / 1000.0;
        if (!ok) {
            state.SkipWithError("the conversion failed");
            return;
        }
        state.counters["ffmpeg_alone_s"] = alone;
        state.counters["convertson_s"] = converted;
        state.counters["ratio"] = converted / alone;
        // With 40 s for ffmpeg alone and 42 s for ConvertSon, the ratio is 1.05 and the overhead 2
        // s.
        state.counters["overhead_s"] = converted - alone;
        state.counters["cpu_percent_of_a_core"] = 100.0 * (cpuSeconds() - cpu) / converted;
    }
}
BENCHMARK(BM_ConvertSonAgainstFfmpeg)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}

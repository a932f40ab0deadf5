#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "platform/win/paths.h"

namespace {

// 100,000 lines through TraceLog with the options window loaded: written to the day file in
// batches of 200, as a busy day's run would. Each line reads the local time: with TZ unset the C
// library looks at /etc/localtime again at every reading, so run it with and without TZ.
void BM_TraceLog100000Lines(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "trace_log_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    qputenv("TARVIK_ROOT", dir.path().toUtf8());
    const QString folder = QStringLiteral("C:\\Log\\");
    QDir().mkpath(platform::win::toNativePath(folder));
    Lib_Public::PbSDossierLog = folder;
    Lib_Public::PbBFrmSetupCharge = true;
    const QString text = QStringLiteral("Publication: Emission POD00012 Article ART0004F: upload");

    for (auto _ : state) {
        for (int i = 0; i < 100'000; ++i) {
            Lib_Public::TraceLog(0, 1, -1, text);
        }
        state.PauseTiming();
        for (const QString& f : QDir(platform::win::toNativePath(folder)).entryList(QDir::Files)) {
            QFile::remove(platform::win::toNativePath(folder) + QLatin1Char('/') + f);
        }
        common::resetLogState();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
    Lib_Public::PbBFrmSetupCharge = false;
    common::logControls().ListeLog.clear();
}
BENCHMARK(BM_TraceLog100000Lines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

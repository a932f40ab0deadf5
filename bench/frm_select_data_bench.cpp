/*
 * Times filling and searching a track selection dialog over a demo database of its own. The first
 * benchmark to call site() builds that database in a temporary folder, and the later ones reuse
 * it, so the preparation stays outside the timed loops. Both benchmarks then work on the same
 * dialog instance, loading the category through InitMorceau. A failed preparation ends the whole
 * process with exit code 1.
 */
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "common/program_hooks.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "demo_site.h"
#include "mainwindow/frm_main_access.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_select_data.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

namespace {

constexpr int kTrackCount = 20000;
const QString kCategory = u"MUS09"_s;

// The demo site started as the program starts, with one music category of 20,000 tracks.
bool prepare(const QTemporaryDir& dir) {
    const QString r = dir.path();
    // The environment is set first, so that the site's build and the main window's start both run
    // with these folders.
    qputenv("TARVIK_ROOT", (r + u"/drives"_s).toUtf8());
    qputenv("HOME", (r + u"/home"_s).toUtf8());
    qputenv("XDG_DATA_HOME", (r + u"/home/.local/share"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", (r + u"/home/.config"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (r + u"/home/.cache"_s).toUtf8());
    qputenv("TARVIK_PROGRAM_FOLDER", "C:\\Tarvik\\");
    qputenv("TARVIK_AUDIO_NULL_ONLY", "1");
    // Message boxes get a fixed answer, as nobody is there to close one.
    platform::win::setMsgBoxAnswerer(
        [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbIgnore; });
    // An empty string from the build means success; other text stops the preparation.
    if (!demosite::build().isEmpty()) {
        return false;
    }
    mainwindow::startMainWindow();

    QString key;
    btr::BTRieve(0, op::BeginTransaction, key, 0, 22, 1, QString());
    auto& b = btr::PbTBtrBuf022;
    // 7919 and 20000 share no factor, so each title number from 0 to 19999 occurs exactly once: i
    // = 1 gives 07919, i = 2 gives 15838, i = 3 gives 03757.
    for (int i = 0; i < kTrackCount; ++i) {
        b.image().fill(' ');
        // The codes run from 00100000 to 00119999; i = 10000 gives 00110000, the linked track that
        // the fill benchmark asks for.
        b.setText(btr::TBtrBuf022::Code, u"%1"_s.arg(100000 + i, 8, 10, QChar(u'0')));
        // Titles in no order, so the sort has work to do.
        b.setText(btr::TBtrBuf022::Titre,
                  u"Titre %1"_s.arg((i * 7919) % kTrackCount, 5, 10, QChar(u'0')));
        b.setText(btr::TBtrBuf022::CodeCategorie, kCategory);
        // Each insert starts with the same blank key of 64 characters.
        key = QString(64, u' ');
        btr::BTRieve(0, op::Insert, key, 0, 22, 1, QString());
        if (btr::PbIBtrStatus != 0) {
            return false;
        }
    }
    btr::BTRieve(0, op::EndTransaction, key, 0, 22, 1, QString());
    return btr::PbIBtrStatus == 0;
}

QTemporaryDir& site() {
    static QTemporaryDir dir;
    // Static, so the preparation runs once per process; dir is declared before it because prepare
    // needs the folder.
    static const bool ready = dir.isValid() && prepare(dir);
    if (!ready) {
        std::fprintf(stderr, "the site could not be prepared\n");
        std::exit(1);
    }
    return dir;
}

// The whole fill of a use: the track scan, the rows, the sort and the search for the linked track.
void BM_FillACategoryOfTwentyThousandTracks(benchmark::State& state) {
    site();
    FrmSelectData* picker = FrmSelectData::instance();
    for (auto _ : state) {
        picker->InitMorceau(u"00110000"_s, kCategory, 0);
        benchmark::DoNotOptimize(picker->fpSpreadSelection->rowCount());
    }
    // Checked after the timed loop: a time for a list of any other length would not be comparable.
    if (picker->fpSpreadSelection->rowCount() != kTrackCount) {
        state.SkipWithError("the list does not hold the category");
    }
}
BENCHMARK(BM_FillACategoryOfTwentyThousandTracks)->Unit(benchmark::kMillisecond);

// One search typed into the list of 20,000 titles, the match near the end.
void BM_SearchTwentyThousandTitles(benchmark::State& state) {
    site();
    FrmSelectData* picker = FrmSelectData::instance();
    picker->InitMorceau(QString(), kCategory, 0);
    bool odd = false;
    for (auto _ : state) {
        // The two texts alternate so that no pass sets the text the box already holds, and their
        // case differs from the stored "Titre".
        picker->TexteRecherche->setText(odd ? u"titre 19990"_s : u"TITRE 19991"_s);
        odd = !odd;
    }
    benchmark::DoNotOptimize(picker->fpSpreadSelection->topRow());
}
BENCHMARK(BM_SearchTwentyThousandTitles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    // The hooks are installed before the benchmarks run, because the first call of site() starts
    // the main window.
    common::installProgramHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

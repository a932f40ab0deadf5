/*
 * Times the test window's FTP listing of a large folder against the curl command on the same local
 * server. main answers message boxes itself, then startWorld makes the files in a temporary folder
 * and starts the server. s_world is set only if both succeed, and the benchmark skips itself while
 * it is null. Each pass resets the sort, times ListDir plus the sort click, then runs curl outside
 * the library's clock. The server is stopped before the world that owns its folder is destroyed.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench_peers.h"
#include "bench_world.h"
#include "common/lib_public_globals.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "publishing/frm_setup_ftp_test.h"

using namespace Qt::StringLiterals;

// A remote folder of 10,000 files on a pyftpdlib server on 127.0.0.1: the test window's ListDir
// into its list followed by one sort by "Size", beside the curl tool listing the same folder
// from the same server; runs alternating, the best of each kept, and the sort alone.
namespace {

constexpr int kFiles = 10000;

const QString& kUser = bench::kFtpUser;
const QString& kPassword = bench::kFtpPassword;

using World = bench::FtpWorld;

World* s_world = nullptr;
// Counts the boxes answered in main. It is not reset between passes, so a single box, even one
// raised while connecting, fails the next check in the benchmark.
int s_messages = 0;

bool startWorld(World& w) {
    pointEnvironmentAt(w.dir.path());
    // The program's folders, where the window keeps its place.
    Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
    for (const QString& kept : {u"Settings"_s, u"Local"_s}) {
        if (!QDir().mkpath(w.dir.filePath(u"drives/c/Tarvik/%1/TK7_Feedmill"_s.arg(kept)))) {
            return false;
        }
    }
    const QString folder = w.dir.filePath(u"home/emissions"_s);
    if (!w.dir.isValid() || !QDir().mkpath(folder)) {
        return false;
    }
    // resize sets a length without writing content. File 126 gets 997794 bytes, while file 127
    // gets 1005713 % 1000003 = 5710, so sizes do not follow the names.
    for (int i = 0; i < kFiles; ++i) {
        QFile file(folder + u"/episode_%1.mp3"_s.arg(i, 5, 10, QLatin1Char('0')));
        // Sizes in no order, so that the sort has work to do.
        if (!file.open(QIODevice::WriteOnly) || !file.resize((i * 7919LL) % 1000003)) {
            return false;
        }
    }
    return w.startServer();
}

bool curlOnce(const World& w) {
    QProcess curl;
    // The slash at the end of the address makes curl list the folder instead of fetching a file.
    curl.start(u"curl"_s, {u"-s"_s, u"--user"_s, kUser + u':' + kPassword,
                           u"ftp://127.0.0.1:%1/emissions/"_s.arg(w.port)});
    // -1 lifts QProcess's default limit of 30 seconds.
    if (!curl.waitForFinished(-1) || curl.exitStatus() != QProcess::NormalExit ||
        curl.exitCode() != 0) {
        return false;
    }
    // The listing has one line per file, so a short one counts as a failure even when curl exits
    // with 0.
    return curl.readAllStandardOutput().count('\n') == kFiles;
}

// The window connected and in the folder, its list not sorted.
FrmSetupFTPTest* connectedWindow(const World& w) {
    FrmSetupFTPTest* window = FrmSetupFTPTest::instance();
    window->TesterCnx(u"127.0.0.1"_s, w.port, kUser, kPassword, u"/emissions"_s, 0);
    return window->listFiles->topLevelItemCount() == kFiles ? window : nullptr;
}

// The window keeps its own sort key and order beside the list's. Both go back to zero, or a pass
// would start from what the last click left.
void unsort(FrmSetupFTPTest* window) {
    window->listFiles->setSorted(false);
    window->listFiles->setSortKey(0);
    window->listFiles->setSortOrder(0);
    window->PvISortKey = 0;
    window->PvISortOrder = 0;
}

void BM_ListTenThousandFilesAndSortOursAgainstCurl(benchmark::State& state) {
    if (s_world == nullptr) {
        state.SkipWithError("the FTP server or its 10,000 files could not be made");
        return;
    }
    FrmSetupFTPTest* window = connectedWindow(*s_world);
    if (window == nullptr) {
        state.SkipWithError("the test window did not list the folder");
        return;
    }
    double ours = std::numeric_limits<double>::max();
    double sort = std::numeric_limits<double>::max();
    double curl = std::numeric_limits<double>::max();
    for (auto _ : state) {
        state.PauseTiming();
        unsort(window);
        state.ResumeTiming();
        // t spans the listing and the sort, sortTime only the sort, so ours includes sort.
        QElapsedTimer t;
        t.start();
        window->ListDir();
        QElapsedTimer sortTime;
        sortTime.start();
        window->listFiles_ColumnClick(2);
        sort = std::min(sort, bench::secondsOf(sortTime));
        ours = std::min(ours, bench::secondsOf(t));
        state.PauseTiming();
        if (window->listFiles->topLevelItemCount() != kFiles || s_messages != 0) {
            state.SkipWithError("our listing failed");
            return;
        }
        t.restart();
        if (!curlOnce(*s_world)) {
            state.SkipWithError("the curl tool's listing failed");
            return;
        }
        curl = std::min(curl, bench::secondsOf(t));
        state.ResumeTiming();
    }
    state.counters["ours_min_s"] = ours;
    state.counters["sort_min_s"] = sort;
    state.counters["curl_min_s"] = curl;
    // Best against best: 0.30 s for the window and 0.20 s for curl would give 1.5.
    state.counters["ours_over_curl"] = ours / curl;
    delete window;
}

} // namespace

BENCHMARK(BM_ListTenThousandFilesAndSortOursAgainstCurl)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    platform::win::setMsgBoxAnswerer([](const platform::win::MsgBoxRequest&) {
        ++s_messages;
        return platform::win::mb::vbOK;
    });
    auto world = std::make_unique<World>();
    if (startWorld(*world)) {
        s_world = world.get();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world->server.terminate();
    world->server.waitForFinished(5000);
    return s_world != nullptr ? 0 : 1;
}

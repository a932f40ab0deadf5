/*
 * Measures an FTP client session against local server processes, for speed beside two other
 * clients and for its effect on the calling thread's event loop. Before the benchmarks run, main
 * writes the test files and starts three servers, one without a rate option and two with an upload
 * limit, and publishes them through s_world. Each benchmark reads that pointer and skips with an
 * error when it is null. The comparisons keep their own clocks and report through counters, since
 * the library's single time per benchmark cannot hold several clients or phases.
 */
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "platform/ftp/ftp_session.h"

using namespace Qt::StringLiterals;

// A 50 MB upload to a pyftpdlib server on 127.0.0.1: our session (connect, upload under a
// temporary name and rename, disconnect; its progress moving a progress bar) beside the curl
// tool sending the same file to the same server, runs alternating, the best of each kept. Then a
// 20 MB upload to a server that reads 2 MB a second: the processor time our process takes, and
// how late a 10 ms timer of the window runs meanwhile. Last a 3 MB upload to a server that reads
// 200 KB a second, which is still reading for seconds after our last byte: how late the timer
// runs, during the data and in that last wait.
namespace {

constexpr qint64 kFileSize = 50 * 1024 * 1024;
// At the limited rate this upload takes about 20 / 2 = 10 seconds.
constexpr qint64 kThrottledFileSize = 20 * 1024 * 1024;
constexpr qint64 kThrottledRate = 2 * 1024 * 1024;
// Interval of the probe timer, which is also subtracted from the gap between two ticks to get the
// lateness.
constexpr int kProbeMs = 10;
// At 200 KB a second this takes about 3072 / 200 = 15 seconds.
constexpr qint64 kSlowFileSize = 3 * 1024 * 1024;
constexpr qint64 kSlowRate = 200 * 1024;

// The files, server processes and ports shared by the benchmarks. A port of 0 means that its
// server did not start. The folder is declared first so that it is destroyed last, after the
// processes that use it.
struct World {
    QTemporaryDir dir;
    QProcess server;
    int port = 0;
    QString file;
    QProcess throttledServer;
    int throttledPort = 0;
    QString throttledFile;
    QProcess slowServer;
    int slowPort = 0;
    QString slowFile;
    QString smallFile;
};

// Points at the World inside main, and stays null unless every file and server is ready.
World* s_world = nullptr;

const QString kUser = u"bench"_s;
const QString kPassword = u"bench-pass"_s;

// Writes whole blocks of 1 MiB, so size has to be a multiple of that, as the three sizes here are:
// 50, 20 and 3 blocks. Returns false on a failed open or a short write.
bool writeFile(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qint64 i = 0; i < size / block.size(); ++i) {
        // Each block is filled with its own number, so neighbouring blocks differ.
        std::fill(block.begin(), block.end(), static_cast<char>(i));
        if (file.write(block) != block.size()) {
            return false;
        }
    }
    return true;
}

// Starts the tests' FTP server with `extra` options; its port, or 0.
int startServer(QProcess& server, const World& w, const QString& name, const QStringList& extra) {
    // The server's home folder has to exist before the server is started on it.
    if (!QDir(w.dir.path()).mkpath(name)) {
        return 0;
    }
    server.start(u"/usr/bin/python3"_s,
                 QStringList{QStringLiteral(FEEDMILL_FTP_SERVER_SCRIPT), u"--home"_s,
                             w.dir.filePath(name), u"--user"_s, kUser, u"--password"_s, kPassword,
                             u"--log"_s, w.dir.filePath(name + u".log"_s)} +
                     extra);
    QByteArray out;
    // Output can arrive in pieces, so it is gathered until a line end is seen. The wait gives up
    // when 20 seconds pass without new output or when the process ends.
    while (!out.contains('\n') && server.waitForReadyRead(20000)) {
        out += server.readAllStandardOutput();
    }
    // The five characters of "PORT " are cut off: "PORT 2121" followed by a line end gives 2121.
    // Text that is not a number gives 0, the same as a missing line.
    return out.startsWith("PORT ") ? out.mid(5).trimmed().toInt() : 0;
}

bool startWorld(World& w) {
    if (!w.dir.isValid()) {
        return false;
    }
    w.file = w.dir.filePath(u"son.mp3"_s);
    w.throttledFile = w.dir.filePath(u"son20.mp3"_s);
    w.slowFile = w.dir.filePath(u"son3.mp3"_s);
    w.smallFile = w.dir.filePath(u"feed.xml"_s);
    {
        // The inner block closes the file, which flushes its 2048 bytes before anything uploads
        // it.
        QFile small(w.smallFile);
        if (!small.open(QIODevice::WriteOnly) || small.write(QByteArray(2048, 'x')) != 2048) {
            return false;
        }
    }
    if (!writeFile(w.file, kFileSize) || !writeFile(w.throttledFile, kThrottledFileSize) ||
        !writeFile(w.slowFile, kSlowFileSize)) {
        return false;
    }
    w.port = startServer(w.server, w, u"home"_s, {});
    w.throttledPort = startServer(w.throttledServer, w, u"slow"_s,
                                  {u"--upload-rate"_s, QString::number(kThrottledRate)});
    w.slowPort =
        startServer(w.slowServer, w, u"slower"_s, {u"--upload-rate"_s, QString::number(kSlowRate)});
    // One missing server is enough to fail the whole setup, so all the benchmarks are then
    // skipped, even those that do not use it.
    return w.port > 0 && w.throttledPort > 0 && w.slowPort > 0;
}

platform::ftp::FtpSettings settingsFor(int port) {
    platform::ftp::FtpSettings settings;
    settings.server = u"127.0.0.1"_s;
    settings.port = port;
    settings.user = kUser;
    settings.password = kPassword;
    return settings;
}

// A progress bar that the session's progress moves, as the publication page's does.
struct ProgressView {
    explicit ProgressView(platform::ftp::FtpSession& session) {
        // The bar is the connection's context object, so the connection ends with the bar and the
        // captured this is not used after the view is gone.
        QObject::connect(&session, &platform::ftp::FtpSession::progress, &bar,
                         [this](qint64 done, qint64 total) {
                             ++progressCount;
                             // Counting in KiB keeps sizes above 2 GiB within the bar's int range;
                             // the 50 MB file gives a maximum of 51200.
                             bar.setMaximum(static_cast<int>(total / 1024));
                             bar.setValue(static_cast<int>(done / 1024));
                         });
    }
    QProgressBar bar;
    int progressCount = 0;
};

bool oursOnce(const World& w, int* progressCount) {
    platform::ftp::FtpSession session;
    ProgressView view(session);
    // A failed connection skips the upload, while the disconnect and the progress count are
    // handled the same way in both cases.
    const bool ok = session.connectTo(settingsFor(w.port)) == platform::ftp::FtpStatus::Ok &&
                    session.upload(w.file, u"ours.mp3"_s) == platform::ftp::FtpStatus::Ok;
    session.disconnectFromServer();
    *progressCount = view.progressCount;
    return ok;
}

bool curlOnce(const World& w) {
    QProcess curl;
    curl.start(u"curl"_s, {u"-s"_s, u"--user"_s, kUser + u':' + kPassword, u"-T"_s, w.file,
                           u"ftp://127.0.0.1:%1/curl.mp3"_s.arg(w.port)});
    // Waits without a time limit, then asks for both a normal end and exit code 0, since a crashed
    // process has no meaningful exit code.
    return curl.waitForFinished(-1) && curl.exitStatus() == QProcess::NormalExit &&
           curl.exitCode() == 0;
}

double secondsOf(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

void BM_Upload50MegabytesOursAgainstCurl(benchmark::State& state) {
    if (s_world == nullptr) {
        state.SkipWithError("the FTP server or the 50 MB file could not be made");
        return;
    }
    // Starting from the largest double lets the first measured run become the minimum.
    double ours = std::numeric_limits<double>::max();
    double curl = std::numeric_limits<double>::max();
    double progressPerSecond = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        int progressCount = 0;
        if (!oursOnce(*s_world, &progressCount)) {
            // SkipWithError only marks the run as failed; the return is what leaves the function.
            state.SkipWithError("our upload failed");
            return;
        }
        // The measured time covers connecting, uploading, disconnecting and destroying the
        // session. The progress rate is replaced together with the minimum, so both describe the
        // same run.
        if (secondsOf(t) < ours) {
            ours = secondsOf(t);
            progressPerSecond = progressCount / ours;
        }
        // The library's timer is paused for curl, so the reported benchmark time is that of our
        // session alone. The curl time is taken by t and includes starting the process.
        state.PauseTiming();
        t.restart();
        if (!curlOnce(*s_world)) {
            state.SkipWithError("the curl tool's upload failed");
            return;
        }
        curl = std::min(curl, secondsOf(t));
        state.ResumeTiming();
    }
    state.counters["ours_min_s"] = ours;
    state.counters["curl_min_s"] = curl;
    // Below 1 means that our best run was faster than curl's best: 0.9 s against 1.0 s gives 0.9.
    state.counters["ours_over_curl"] = ours / curl;
    state.counters["progress_per_s"] = progressPerSecond;
}

// Processor time used so far by all threads of this process, user and system time added together.
// The server processes are not included, so the difference between two calls is the client's own
// cost.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_Upload20MegabytesAt2MegabytesASecond(benchmark::State& state) {
    if (s_world == nullptr) {
        state.SkipWithError("the FTP servers or the files could not be made");
        return;
    }
    for (auto _ : state) {
        platform::ftp::FtpSession session;
        ProgressView view(session);
        if (session.connectTo(settingsFor(s_world->throttledPort)) !=
            platform::ftp::FtpStatus::Ok) {
            state.SkipWithError("no connection to the slow server");
            return;
        }
        // A 10 ms timer of the window: how late each tick comes, during the data and overall
        // (the server's last reply included).
        QElapsedTimer clock;
        // Zero matches the start of the clock, so the first tick is expected at 10 ms.
        qint64 lastTick = 0;
        qint64 lastProgress = 0;
        qint64 lateAll = 0;
        qint64 lateData = 0;
        // The probe lives on this thread and ticks only while upload lets the event loop run, so a
        // blocked loop shows up as a late tick.
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            // A tick at 10 ms followed by one at 47 ms is 47 - 10 - 10 = 27 ms late.
            const qint64 late = now - lastTick - kProbeMs;
            lateAll = std::max(lateAll, late);
            // A tick within 100 ms of the last unfinished progress report counts as part of the
            // data phase; later ones count only in lateAll. With lastProgress at 0, the first 100
            // ms belong to the data phase too.
            if (now <= lastProgress + 100) {
                lateData = std::max(lateData, late);
            }
            lastTick = now;
        });
        QObject::connect(&session, &platform::ftp::FtpSession::progress,
                         [&](qint64 done, qint64 total) {
                             // The report with done equal to total is left out, so the wait for
                             // the server's last reply does not extend the data phase.
                             if (done < total) {
                                 lastProgress = clock.elapsed();
                             }
                         });
        const double cpuBefore = cpuSeconds();
        // The clock starts after the connection is made, so connecting is not part of the measured
        // time.
        clock.start();
        probe.start(kProbeMs);
        const bool ok =
            session.upload(s_world->throttledFile, u"slow.mp3"_s) == platform::ftp::FtpStatus::Ok;
        const double wall = secondsOf(clock);
        const double cpu = cpuSeconds() - cpuBefore;
        // Stopped before the disconnect, so that step adds no late ticks.
        probe.stop();
        session.disconnectFromServer();
        if (!ok) {
            state.SkipWithError("the throttled upload failed");
            return;
        }
        state.counters["seconds"] = wall;
        // Half a second of processor time over a 10 second upload gives 5. Work spread over
        // several threads could take it above 100.
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["probe_late_max_ms"] = static_cast<double>(lateAll);
        state.counters["probe_late_data_max_ms"] = static_cast<double>(lateData);
        state.counters["progress_per_s"] = view.progressCount / wall;
    }
}

void BM_Upload3MegabytesAt200KilobytesASecond(benchmark::State& state) {
    if (s_world == nullptr) {
        state.SkipWithError("the FTP servers or the files could not be made");
        return;
    }
    for (auto _ : state) {
        platform::ftp::FtpSession session;
        if (session.connectTo(settingsFor(s_world->slowPort)) != platform::ftp::FtpStatus::Ok) {
            state.SkipWithError("no connection to the slow server");
            return;
        }
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 lastProgress = 0;
        qint64 lateData = 0;
        qint64 lateEnd = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            const qint64 late = now - lastTick - kProbeMs;
            // The reference selects which maximum this tick updates, so the two phases stay
            // separate here. With the last unfinished report at 14800 ms, a tick at 15200 goes to
            // lateData and one at 15400 to lateEnd.
            qint64& worst = now <= lastProgress + 500 ? lateData : lateEnd;
            worst = std::max(worst, late);
            lastTick = now;
        });
        QObject::connect(&session, &platform::ftp::FtpSession::progress,
                         [&](qint64 done, qint64 total) {
                             // As in the faster upload, only unfinished reports move the border
                             // between data and final wait.
                             if (done < total) {
                                 lastProgress = clock.elapsed();
                             }
                         });
        clock.start();
        probe.start(kProbeMs);
        const bool ok =
            session.upload(s_world->slowFile, u"slower.mp3"_s) == platform::ftp::FtpStatus::Ok;
        const qint64 wall = clock.elapsed();
        // The timer's last tick may come before a final freeze: the return counts too.
        lateEnd = std::max(lateEnd, wall - lastTick - kProbeMs);
        probe.stop();
        session.disconnectFromServer();
        if (!ok) {
            state.SkipWithError("the slow upload failed");
            return;
        }
        state.counters["seconds"] = static_cast<double>(wall) / 1000.0;
        // Time from the last unfinished progress report to the return of upload, which holds the
        // rest of the server's reading and its reply.
        state.counters["last_reading_ms"] = static_cast<double>(wall - lastProgress);
        state.counters["probe_late_data_max_ms"] = static_cast<double>(lateData);
        state.counters["probe_late_end_max_ms"] = static_cast<double>(lateEnd);
    }
}

} // namespace

// Three 2 KB files on one open connection, round after round: our session (each file stored
// under a temporary name, its size checked, then renamed) beside Python's ftplib sending the same
// commands, and ftplib's plain STOR. Minimum and median of the rounds.
constexpr int kSmallRounds = 20;

// Takes a copy because it sorts, and needs at least one value. An even count gives the upper of
// the two middle values: with 20 rounds it is index 10, the eleventh smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// ftplib's seconds for each round, first as our session does it, then by plain STOR.
bool ftplibRounds(const World& w, std::vector<double>& same, std::vector<double>& plain) {
    // The script connects and logs in once, outside its timings, and prints one line of round
    // times for each of its two passes. The first pass stores, asks the size and renames; the
    // second only stores. With -c, Python's argv[0] is "-c", so the passed values start at index
    // 1.
    static const QString script = uR"(import ftplib, io, sys, time
port, user, password, path, rounds = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
data = open(path, 'rb').read()
f = ftplib.FTP()
f.connect('127.0.0.1', port)
f.login(user, password)
for plain in (False, True):
    times = []
    for r in range(rounds):
        t = time.perf_counter()
        for i in range(3):
            name = '/py%d.xml' % i
            if plain:
                f.storbinary('STOR ' + name, io.BytesIO(data))
            else:
                f.storbinary('STOR ' + name + '.part', io.BytesIO(data))
                f.size(name + '.part')
                f.rename(name + '.part', name)
        times.append(time.perf_counter() - t)
    print(' '.join('%.6f' % x for x in times))
f.quit()
)"_s;
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, script, QString::number(w.port), kUser, kPassword,
                                         w.smallFile, QString::number(kSmallRounds)});
    // The run fails after 60 seconds, when Python could not be started, or on an exit code other
    // than 0, which an uncaught ftplib error causes.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        return false;
    }
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    // Exactly one line per pass is expected; with any other count the times could not be told
    // apart.
    if (lines.size() != 2) {
        return false;
    }
    // Times are appended to the caller's vectors, so further iterations would add to the earlier
    // rounds.
    for (const QByteArray& v : lines[0].split(' ')) {
        same.push_back(v.toDouble());
    }
    for (const QByteArray& v : lines[1].split(' ')) {
        plain.push_back(v.toDouble());
    }
    return true;
}

void BM_ThreeSmallUploadsOnOneConnectionAgainstFtplib(benchmark::State& state) {
    if (s_world == nullptr) {
        state.SkipWithError("the FTP server or the files could not be made");
        return;
    }
    std::vector<double> ours;
    std::vector<double> same;
    std::vector<double> plain;
    for (auto _ : state) {
        platform::ftp::FtpSession session;
        if (session.connectTo(settingsFor(s_world->port)) != platform::ftp::FtpStatus::Ok) {
            state.SkipWithError("no connection");
            return;
        }
        // All the rounds share the connection opened above, and connecting and disconnecting stay
        // outside the times, as in the ftplib script.
        for (int r = 0; r < kSmallRounds; ++r) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 3; ++i) {
                // The same three names return in each round, so from the second round on an upload
                // replaces an existing file.
                if (session.upload(s_world->smallFile, u"/ours%1.xml"_s.arg(i)) !=
                    platform::ftp::FtpStatus::Ok) {
                    state.SkipWithError("our upload failed");
                    return;
                }
            }
            // One value stands for a round of three uploads, the same unit that the script prints.
            ours.push_back(secondsOf(t));
        }
        session.disconnectFromServer();
        if (!ftplibRounds(*s_world, same, plain)) {
            state.SkipWithError("ftplib's uploads failed");
            return;
        }
    }
    const auto ms = [](double seconds) { return seconds * 1000.0; };
    // The minimum and the median need filled vectors: a completed iteration leaves 20 values in
    // each, and a failed one has already returned.
    state.counters["ours_min_ms"] = ms(*std::min_element(ours.begin(), ours.end()));
    state.counters["ours_median_ms"] = ms(median(ours));
    // A lost wake-up of the transfer shows as a round of the safety timer's 200 ms.
    state.counters["ours_max_ms"] = ms(*std::max_element(ours.begin(), ours.end()));
    state.counters["ftplib_min_ms"] = ms(*std::min_element(same.begin(), same.end()));
    state.counters["ftplib_median_ms"] = ms(median(same));
    state.counters["ftplib_plain_min_ms"] = ms(*std::min_element(plain.begin(), plain.end()));
    state.counters["ftplib_plain_median_ms"] = ms(median(plain));
    // Compared with the ftplib pass that sends the same commands, not with the plain one, which
    // does less work per file.
    state.counters["ours_over_ftplib_median"] = median(ours) / median(same);
}

// Fixed counts keep the library from choosing its own number of repetitions; here the minima are
// the best of five runs.
BENCHMARK(BM_Upload50MegabytesOursAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Upload20MegabytesAt2MegabytesASecond)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Upload3MegabytesAt200KilobytesASecond)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ThreeSmallUploadsOnOneConnectionAgainstFtplib)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    // The progress bar is a widget: no display needed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    // Declared after the application, so its processes and folder are destroyed while the
    // application still exists.
    World world;
    // On failure the pointer stays null: the benchmarks still run, each reports its error, and the
    // exit code becomes 1.
    if (startWorld(world)) {
        s_world = &world;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Each server is asked to stop and given up to 5 seconds, before the World's destructor
    // removes the folder they write to.
    for (QProcess* server : {&world.server, &world.throttledServer, &world.slowServer}) {
        server->terminate();
        server->waitForFinished(5000);
    }
    return s_world != nullptr ? 0 : 1;
}

// A flood of datagrams from another process on loopback, aimed at listener 0 while its request
// runs, and sent in the same run to a reference receiver (python3 counting datagrams): how many
// we read of what the reference read, how many requests ran, how much memory grew, how late a
// 10 ms timer got. Then the cost of one refused datagram, bursts with no pause (how much is read,
// whether the listener still hears) and the highest rate we keep up with.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench_world.h"
#include "common/hidden_label.h"
#include "common/lib_main_doevents.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "publishing/log_safe_text.h"
#include "publishing/publication_request.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray kRunning = "<POD><EmissionId:RUN00001>";

quint16 freePort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

double residentMegabytes() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The reference receiver: counts the datagrams of its port until nothing came for a second.
constexpr char kReference[] = R"(
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 16)
s.bind(("127.0.0.1", int(sys.argv[1])))
print("@ready", flush=True)
s.settimeout(30)
n = 0
try:
    s.recv(65535); n = 1
    s.settimeout(1.0)
    while True:
        s.recv(65535); n += 1
except socket.timeout:
    pass
print("@count %d" % n, flush=True)
)";

struct World {
    World() {
        pointEnvironmentAt(dir.path());
        const QString folder = dir.path() + u"/drives/c/Tarvik/Settings/TK7_Feedmill"_s;
        QDir().mkpath(folder);
        QDir().mkpath(dir.path() + u"/drives/c/Log"_s);
        port = freePort();
        QFile f(folder + u"/TK7_Feedmill.Ini"_s);
        f.open(QIODevice::WriteOnly);
        f.write("[UDP_IN]\r\nIP_0=127.0.0.1\r\nPort_0=" + QByteArray::number(port) +
                "\r\nActif_0=1\r\n");
        f.close();
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        platform::win::setMsgBoxAnswerer(
            [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbNo; });
        qputenv("TARVIK_AUDIO_NULL_ONLY", "1");
        w = FrmSetup::instance();
        Lib_Public::PbSDossierLog = u"C:\\Log\\"_s;
        w->endOfStartup();
    }
    ~World() {
        FrmSetup::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Arrival lines of listener 0 in the day file and the log list.
    qsizetype arrivals() const {
        qsizetype n = 0;
        QDirIterator it(dir.path() + u"/drives/c/Log"_s, {u"*.Log"_s}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) {
                n += f.readAll().count("UDP: Index: 0 <From: 127.0.0.1>");
            }
        }
        for (const QString& l : common::logControls().ListeLog) {
            n += l.contains(u"UDP: Index: 0 <From: 127.0.0.1>"_s) ? 1 : 0;
        }
        return n;
    }
    QTemporaryDir dir;
    quint16 port = 0;
    FrmSetup* w = nullptr;
};

struct FloodResult {
    qsizetype ours = 0;
    qsizetype reference = 0;
    int requests = 0;
    double memoryGrowthMb = 0;
    qint64 worstLateMs = 0;
};

// One flood at `rate` for `seconds` while listener 0's request is held running.
FloodResult flood(int rate, double seconds) {
    World world;
    FloodResult r;
    const quint16 refPort = freePort();
    QProcess reference;
    reference.start(u"/usr/bin/python3"_s,
                    {u"-c"_s, QString::fromLatin1(kReference), QString::number(refPort)});
    reference.waitForReadyRead(10000);
    reference.readLine();
    const qsizetype before = world.arrivals();
    publishing::PublishEpisodeObserver::Guard held([&](const publishing::PublicationRequest&) {
        ++r.requests;
        if (r.requests > 1) {
            return;
        }
        const double memoryBefore = residentMegabytes();
        QElapsedTimer probeClock;
        probeClock.start();
        qint64 lastTick = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = probeClock.elapsed();
            r.worstLateMs = std::max(r.worstLateMs, now - lastTick - 10);
            lastTick = now;
        });
        QProcess sender;
        sender.start(u"/usr/bin/python3"_s,
                     {QStringLiteral(FEEDMILL_UDP_SENDER_SCRIPT), u"--port"_s,
                      QString::number(world.port), u"--flood-rate"_s, QString::number(rate),
                      u"--flood-seconds"_s, QString::number(seconds), u"--also"_s,
                      QString::number(refPort), QString::fromLatin1(kRunning.toHex())});
        lastTick = probeClock.elapsed();
        probe.start(10);
        while (sender.state() != QProcess::NotRunning) {
            Lib_Main::DoEvents();
            sender.waitForFinished(1);
        }
        QElapsedTimer drain;
        drain.start();
        while (drain.elapsed() < 300) {
            Lib_Main::DoEvents();
            Lib_Main::shortPause();
        }
        probe.stop();
        r.memoryGrowthMb = residentMegabytes() - memoryBefore;
    });
    world.w->LabelDataArrivalUDP[0]->setCaption(QString::fromLatin1(kRunning));
    QElapsedTimer t;
    t.start();
    while (r.requests == 0 && t.elapsed() < 5000) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    reference.waitForFinished(40000);
    const QByteArray out = reference.readAll();
    r.reference = out.mid(out.indexOf("@count ") + 7).trimmed().toLongLong();
    r.ours = world.arrivals() - before;
    return r;
}

// The target: 2,000 datagrams a second for 5 seconds.
void BM_FloodWhileARequestRuns(benchmark::State& state) {
    FloodResult r;
    for (auto _ : state) {
        r = flood(2000, 5);
    }
    state.counters["ours"] = static_cast<double>(r.ours);
    state.counters["reference"] = static_cast<double>(r.reference);
    state.counters["read_ratio"] =
        r.reference > 0 ? static_cast<double>(r.ours) / static_cast<double>(r.reference) : 0;
    state.counters["requests_run"] = r.requests;
    state.counters["rss_growth_mb"] = r.memoryGrowthMb;
    state.counters["probe_worst_late_ms"] = static_cast<double>(r.worstLateMs);
}
BENCHMARK(BM_FloodWhileARequestRuns)->Iterations(1)->Unit(benchmark::kSecond);

// What one refused datagram costs once read: its arrival line and its framed "InProcess" entry.
void BM_RefusedDatagram(benchmark::State& state) {
    World world;
    HiddenLabel* label = world.w->LabelDataArrivalUDP[0];
    bool done = false;
    // The loop runs inside the held request: every caption change is refused as busy.
    publishing::PublishEpisodeObserver::Guard held([&](const publishing::PublicationRequest&) {
        int n = 0;
        for (auto _ : state) {
            const QString text = u"<POD><EmissionId:F%1>"_s.arg(++n, 7, 10, QLatin1Char('0'));
            Lib_Public::TraceLog(
                -1, -1, -1, u"UDP: Index: 0 <From: 127.0.0.1>"_s + publishing::loggedText(text),
                false, true);
            label->setCaption(text);
        }
        done = true;
    });
    label->setCaption(QString::fromLatin1(kRunning));
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 60000) {
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RefusedDatagram)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// Bursts of 1,000 datagrams sent with no pause, each followed by a marker: how many of a burst we
// read (the system drops what comes while the socket's buffer is full) and whether the listener
// still hears the marker afterwards.
void BM_BurstThenMarker(benchmark::State& state) {
    World world;
    constexpr int kBurst = 1000;
    int bursts = 0;
    int heard = 0;
    qsizetype read = 0;
    QUdpSocket markerSender;
    for (auto _ : state) {
        const qsizetype before = world.arrivals();
        QProcess sender;
        sender.start(u"/usr/bin/python3"_s,
                     {QStringLiteral(FEEDMILL_UDP_SENDER_SCRIPT), u"--port"_s,
                      QString::number(world.port), u"--repeat"_s, QString::number(kBurst),
                      QString::fromLatin1(QByteArray("burst").toHex())});
        while (sender.state() != QProcess::NotRunning) {
            Lib_Main::DoEvents();
            sender.waitForFinished(1);
        }
        QElapsedTimer drain;
        drain.start();
        while (drain.elapsed() < 200) {
            Lib_Main::DoEvents();
            Lib_Main::shortPause();
        }
        read += world.arrivals() - before;
        const QByteArray marker = "marker " + QByteArray::number(++bursts);
        markerSender.writeDatagram(marker, QHostAddress::LocalHost, world.port);
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 1000 &&
               world.w->TexteUDPDonneeRecues[0]->Text() != QString::fromLatin1(marker)) {
            Lib_Main::DoEvents();
            Lib_Main::shortPause();
        }
        heard += world.w->TexteUDPDonneeRecues[0]->Text() == QString::fromLatin1(marker) ? 1 : 0;
    }
    state.counters["burst"] = kBurst;
    state.counters["read_per_burst"] = static_cast<double>(read) / std::max(bursts, 1);
    state.counters["markers_heard"] = heard;
    state.counters["bursts"] = bursts;
}
BENCHMARK(BM_BurstThenMarker)->Iterations(5)->Unit(benchmark::kMillisecond);

// The read ratio at higher rates, two seconds each.
void BM_FloodRates(benchmark::State& state) {
    FloodResult r;
    for (auto _ : state) {
        r = flood(static_cast<int>(state.range(0)), 2);
    }
    state.counters["read_ratio"] =
        r.reference > 0 ? static_cast<double>(r.ours) / static_cast<double>(r.reference) : 0;
    state.counters["reference"] = static_cast<double>(r.reference);
}
BENCHMARK(BM_FloodRates)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}

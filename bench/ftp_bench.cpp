#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>

#include <benchmark/benchmark.h>

#include "platform/ftp/ftp_session.h"

using namespace Qt::StringLiterals;

// A 50 MB upload to a pyftpdlib server on 127.0.0.1: our session (connect, upload under a
// temporary name and rename, disconnect) beside the curl tool sending the same file to the same
// server, runs alternating, the best of each kept.
namespace {

constexpr qint64 kFileSize = 50 * 1024 * 1024;

struct World {
    QTemporaryDir dir;
    QProcess server;
    int port = 0;
    QString file;
};

World* s_world = nullptr;

const QString kUser = u"bench"_s;
const QString kPassword = u"bench-pass"_s;

bool startWorld(World& w) {
    if (!w.dir.isValid() || !QDir(w.dir.path()).mkpath(u"home"_s)) {
        return false;
    }
    w.file = w.dir.filePath(u"son.mp3"_s);
    QFile file(w.file);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qint64 i = 0; i < kFileSize / block.size(); ++i) {
        std::fill(block.begin(), block.end(), static_cast<char>(i));
        if (file.write(block) != block.size()) {
            return false;
        }
    }
    file.close();
    w.server.start(u"/usr/bin/python3"_s,
                   {QStringLiteral(FEEDMILL_FTP_SERVER_SCRIPT), u"--home"_s,
                    w.dir.filePath(u"home"_s), u"--user"_s, kUser, u"--password"_s, kPassword,
                    u"--log"_s, w.dir.filePath(u"server.log"_s)});
    QByteArray out;
    while (!out.contains('\n') && w.server.waitForReadyRead(20000)) {
        out += w.server.readAllStandardOutput();
    }
    if (!out.startsWith("PORT ")) {
        return false;
    }
    w.port = out.mid(5).trimmed().toInt();
    return true;
}

bool oursOnce(const World& w) {
    platform::ftp::FtpSettings settings;
    settings.server = u"127.0.0.1"_s;
    settings.port = w.port;
    settings.user = kUser;
    settings.password = kPassword;
    platform::ftp::FtpSession session;
    const bool ok = session.connectTo(settings) == platform::ftp::FtpStatus::Ok &&
                    session.upload(w.file, u"ours.mp3"_s) == platform::ftp::FtpStatus::Ok;
    session.disconnectFromServer();
    return ok;
}

bool curlOnce(const World& w) {
    QProcess curl;
    curl.start(u"curl"_s, {u"-s"_s, u"--user"_s, kUser + u':' + kPassword, u"-T"_s, w.file,
                           u"ftp://127.0.0.1:%1/curl.mp3"_s.arg(w.port)});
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
    double ours = std::numeric_limits<double>::max();
    double curl = std::numeric_limits<double>::max();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!oursOnce(*s_world)) {
            state.SkipWithError("our upload failed");
            return;
        }
        ours = std::min(ours, secondsOf(t));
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
    state.counters["ours_over_curl"] = ours / curl;
}

} // namespace

BENCHMARK(BM_Upload50MegabytesOursAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    World world;
    if (startWorld(world)) {
        s_world = &world;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.server.terminate();
    world.server.waitForFinished(5000);
    return s_world != nullptr ? 0 : 1;
}

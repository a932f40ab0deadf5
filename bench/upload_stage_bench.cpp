/*
 * Times the program's own upload stage and, in turn with it, a curl process that sends the same
 * three files to the same local FTP server. main owns the World and hands runOnDemoSite a callback
 * that runs startWorld: it fills the episodes table, writes the files, starts the server, then
 * points the global PbTFlux and the job at them. s_world is set once all of that has succeeded,
 * and the benchmark reaches the job through it. A null s_world makes the benchmark skip and main
 * return 1.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>

#include <benchmark/benchmark.h>

#include "bench_peers.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_site.h"
#include "demo_site_program.h"
#include "feed/flux.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/win/paths.h"
#include "publishing/upload_stage.h"

using namespace Qt::StringLiterals;

// The upload stage of one publication on the started program (connection, walk into the remote
// folder, history, a one-hour sound of about 58 MB, the show image and the feed file, the mark
// of the published episode among 10,000, the log lines, disconnection) against a pyftpdlib server
// on 127.0.0.1, beside the curl tool sending the same three files into the same folder over one
// connection of its own. Runs alternate, the best of each is kept.
namespace {

// One hour at 128 kbit/s.
constexpr qint64 kSoundBytes = 3600LL * 128000 / 8;
const QString& kUser = bench::kFtpUser;
const QString& kPassword = bench::kFtpPassword;
const QString kUpload = u"C:\\Tarvik\\Upload\\"_s;
const QString kSoundName = u"POD00001_ART00001_20261213.mp3"_s;
const QString kImage = u"C:\\Tarvik\\Upload\\POD00001_20261213.jpg"_s;
const QString kFeed = u"C:\\Tarvik\\Upload\\POD00001.xml"_s;
const QString kRemote = u"/feeds/morning/"_s;

struct World : bench::FtpWorld {
    publishing::UploadJob job;
    QString history;
};

// Borrowed from main, which keeps the World alive until the server has been told to stop; nothing
// here deletes it.
World* s_world = nullptr;

// Makes the parent folder, then writes the file in blocks of 1 MiB, the last one cut to what is
// left. The sound's 57,600,000 bytes take 54 full blocks and one of 976,896 bytes. A short write
// counts as a failure.
bool writeFile(const QString& windowsPath, qint64 size, char fill) {
    const QString path = platform::win::toNativePath(windowsPath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qint64 done = 0; done < size; done += block.size()) {
        // Each block repeats one byte value, one higher than in the block before: the sound starts
        // with a block of 'a', then one of 'b'.
        std::fill(block.begin(), block.end(), static_cast<char>(fill + done / block.size()));
        const qint64 n = std::min<qint64>(block.size(), size - done);
        if (file.write(block.constData(), n) != n) {
            return false;
        }
    }
    return true;
}

// The episodes file holds 10,000 episodes, the published one last in code order.
constexpr int kEpisodes = 10000;
const QString kPublished = u"ART99999"_s;

// Tops the table up to kEpisodes by cloning ART00001, which must already exist. The records
// present are counted first, from GetFirst through GetNext until the status is no longer zero, so
// that just the difference is inserted.
bool fillEpisodes() {
    namespace db = Lib_Data_BTRieve;
    namespace op = platform::btrieve::op;
    if (db::getEqualKey0(0, 1, 44, u"ART00001"_s, u"bench"_s) != 0) {
        return false;
    }
    // A copy of its own, because the shared buffer gets a new code for each insert and is set back
    // from this model before the next.
    const QByteArray model = db::PbTBtrBuf044.image();
    int count = 0;
    QString key;
    db::BTRieve(0, op::GetFirst, key, 0, 44, 1, u"bench"_s);
    while (db::PbIBtrStatus == 0) {
        ++count;
        db::BTRieve(0, op::GetNext, key, 0, 44, 1, u"bench"_s);
    }
    // With 3 episodes already there, i runs from 0 to 9996: the codes go from ART50000 to
    // ART59995, and the last pass, where count + 1 is 10000, takes ART99999. Generated codes stay
    // below ART60000, so the published one sorts after them.
    for (int i = 0; count < kEpisodes; ++i, ++count) {
        db::PbTBtrBuf044.image() = model;
        const QString code =
            count + 1 == kEpisodes ? kPublished : u"ART"_s + QString::number(50000 + i);
        db::PbTBtrBuf044.setText(db::TBtrBuf044::Id, code);
        key = code;
        db::BTRieve(0, op::Insert, key, 0, 44, 1, u"bench"_s);
        if (db::PbIBtrStatus != 0) {
            return false;
        }
    }
    return true;
}

bool startWorld(World& w) {
    if (!fillEpisodes()) {
        return false;
    }
    if (!w.dir.isValid() || !QDir(w.dir.path()).mkpath(u"home/feeds/morning"_s)) {
        return false;
    }
    const QString sound = kUpload + kSoundName;
    if (!writeFile(sound, kSoundBytes, 'a') || !writeFile(kImage, 40 * 1024, 'i') ||
        !writeFile(kFeed, 6 * 1024, 'x')) {
        return false;
    }
    if (!w.startServer()) {
        return false;
    }
    PbTFlux.FTPServeur = u"127.0.0.1"_s;
    // The cast is to a signed 16-bit number, so a port above 32767 turns negative: 40000 becomes
    // -25536, with the same 16 bits.
    PbTFlux.FTPNoPort = static_cast<int16_t>(w.port);
    PbTFlux.FTPUser = kUser;
    PbTFlux.FTPPW = kPassword;
    PbTFlux.FTPDossier = kRemote;
    // The published episode's own sound, already at the sound path: queued, not copied.
    w.job.uploadFolder = kUpload;
    w.job.soundPath = sound;
    w.job.imagePath = kImage;
    w.job.dataPath = kFeed;
    w.job.soundReady = w.job.imageReady = w.job.dataReady = true;
    w.job.queue = {{kSoundName, sound, u"00000001"_s}};
    w.job.episodeCode = kPublished;
    w.history = platform::win::toNativePath(Lib_Site::PbTBase[0].DossierShared +
                                            u"TK7_PodCast_Sons_Uploades.ini"_s);
    return true;
}

// The braces make one curl process send the three files one after the other. The URL ends with the
// slash of kRemote, so curl adds each local file name to it.
bool curlOnce(const World& w) {
    return bench::runsCleanly(u"curl"_s,
                              {u"-s"_s, u"--user"_s, kUser + u':' + kPassword, u"-T"_s,
                               u"{%1,%2,%3}"_s.arg(platform::win::toNativePath(w.job.soundPath),
                                                   platform::win::toNativePath(kImage),
                                                   platform::win::toNativePath(kFeed)),
                               u"ftp://127.0.0.1:%1%2"_s.arg(w.port).arg(kRemote)});
}

void BM_UploadStageAgainstCurl(benchmark::State& state) {
    if (s_world == nullptr) {
        state.SkipWithError("the FTP server or the files could not be made");
        return;
    }
    double ours = std::numeric_limits<double>::max();
    double curl = std::numeric_limits<double>::max();
    for (auto _ : state) {
        state.PauseTiming();
        // A sound already sent would be passed over: each run sends it again.
        QFile::remove(s_world->history);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!publishing::runUploadStage(s_world->job)) {
            state.SkipWithError("the upload stage did not send the feed");
            return;
        }
        ours = std::min(ours, bench::secondsOf(t));
        // The benchmark's own clock stands still during curl's turn, so its reported time is the
        // stage's alone; curl's time comes from t.
        state.PauseTiming();
        t.restart();
        if (!curlOnce(*s_world)) {
            state.SkipWithError("the curl tool's upload failed");
            return;
        }
        curl = std::min(curl, bench::secondsOf(t));
        state.ResumeTiming();
    }
    state.counters["stage_min_s"] = ours;
    state.counters["curl_min_s"] = curl;
    // Above 1 the stage is the slower one: 0.6 s against 0.5 s gives 1.2.
    state.counters["stage_over_curl"] = ours / curl;
}

} // namespace

BENCHMARK(BM_UploadStageAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    World world;
    const int code = bench::runOnDemoSite(argc, argv, [&] {
        if (startWorld(world)) {
            s_world = &world;
        }
    });
    world.server.terminate();
    world.server.waitForFinished(5000);
    return s_world != nullptr ? code : 1;
}

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench_peers.h"
#include "common/date_vb.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "demo_site_program.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "publishing/publication_request.h"
#include "publishing/upload_hand_off.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;

// One track request (single-episode feed, XML) on a file of 10,000 episodes whose matching one
// comes last in code order, converting a 10-minute suite sound through the converter stand-in,
// beside ffmpeg alone converting the same file the same way, runs alternating. Also the scan of
// the episodes alone, and the program's CPU while the request runs.
namespace {

const QString kSong = u"JIN00123"_s;
const QString kTrack = u"C:\\Sons\\JIN00123.s48"_s;
const QString kUpload = u"E:\\Upload\\"_s;
constexpr int kEpisodes = 10000;
bool s_ready = false;

// ffmpeg alone, with the options that the converter stand-in gives it for that conversion.
bool ffmpegOnly(const QString& target) {
    return bench::ffmpegToMp3Alone(platform::win::toNativePath(kTrack), target, u"44100"_s);
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_TrackRequest10Minutes(benchmark::State& state) {
    if (!s_ready) {
        state.SkipWithError("the episodes or the 10-minute suite sound could not be made");
        return;
    }
    bool sent = false;
    const publishing::UploadHandOffObserver::Guard upload([&](publishing::UploadHandOff& h) {
        sent = h.job.soundReady && h.job.dataReady;
        h.feedSent = true;
    });
    double request = 0;
    double ffmpeg = 0;
    double cpu = 0;
    double requestMin = 1e9;
    double ffmpegMin = 1e9;
    for (auto _ : state) {
        publishing::PublicationRequest r;
        r.form = publishing::PublicationRequest::Form::Track;
        r.time = common::DateVb::now();
        r.songCode = kSong;
        r.trackSound = kTrack;
        sent = false;
        QElapsedTimer t;
        t.start();
        const double cpuBefore = cpuSeconds();
        publishing::publishEpisode(r);
        const double took = static_cast<double>(t.nsecsElapsed()) / 1e9;
        cpu += cpuSeconds() - cpuBefore;
        request += took;
        requestMin = std::min(requestMin, took);
        state.PauseTiming();
        if (!sent) {
            state.SkipWithError("the request did not hand a sound and a feed over");
            return;
        }
        t.restart();
        if (!ffmpegOnly(platform::win::toNativePath(kUpload) + u"/ffmpeg.mp3"_s)) {
            state.SkipWithError("ffmpeg alone failed");
            return;
        }
        const double alone = static_cast<double>(t.nsecsElapsed()) / 1e9;
        ffmpeg += alone;
        ffmpegMin = std::min(ffmpegMin, alone);
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["request_s"] = request / n;
    state.counters["ffmpeg_s"] = ffmpeg / n;
    state.counters["request_min_s"] = requestMin;
    state.counters["ffmpeg_min_s"] = ffmpegMin;
    state.counters["target_s"] = 1.05 * ffmpegMin + 0.3;
    state.counters["program_share_s"] = requestMin - ffmpegMin;
    state.counters["program_cpu_pct"] = 100.0 * cpu / request;
}

// The scan of the 10,000 episodes alone, as the request reads them.
void BM_EpisodeScan(benchmark::State& state) {
    int64_t read = 0;
    for (auto _ : state) {
        const db::KeyRangeScan scan{.noZone = 0,
                                    .fileNo = 44,
                                    .keyNo = 0,
                                    .noStation = 1,
                                    .source = u"Bench"_s,
                                    .range = db::prefixRange(QString(), 8)};
        db::scanKeyRange(scan, [&](int16_t, const QString&) {
            ++read;
            return db::ScanStep::Next;
        });
    }
    state.counters["records"] = static_cast<double>(read) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_TrackRequest10Minutes)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_EpisodeScan)->Unit(benchmark::kMillisecond)->Iterations(5);

namespace {

// 9,999 episodes of a show without a record, then the one of the demo's first show linked to
// the track, last in code order; the suite sound and the options.
void prepare() {
    db::TBtrBuf044& b = db::PbTBtrBuf044;
    bool inserted = true;
    for (int i = 0; i < kEpisodes && inserted; ++i) {
        const bool last = i == kEpisodes - 1;
        b.clear();
        b.setText(db::TBtrBuf044::Id, last ? u"ART99999"_s : u"ARU%1"_s.arg(i, 5, 10, QChar(u'0')));
        b.setText(db::TBtrBuf044::IdEmission, last ? u"POD00001"_s : u"POD09999"_s);
        b.setText(db::TBtrBuf044::Ordre, u"%1"_s.arg(i, 5, 10, QChar(u'0')));
        b.setText(db::TBtrBuf044::IdMorceau, last ? kSong : u"JIN99999"_s);
        b.setText(db::TBtrBuf044::Libelle, u"Épisode"_s);
        b.setText(db::TBtrBuf044::Publier, u"O"_s);
        b.setText(db::TBtrBuf044::Publication, u"2"_s);
        b.setText(db::TBtrBuf044::DateAPublier, QString());
        QString key;
        db::BTRieve(0, platform::btrieve::op::Insert, key, 0, 44, 1, u"Bench"_s);
        inserted = db::PbIBtrStatus == 0;
    }
    const QString s48 = platform::win::toNativePath(kTrack);
    QDir().mkpath(QFileInfo(s48).path());
    QDir().mkpath(platform::win::toNativePath(kUpload));
    s_ready =
        inserted && bench::makeSuiteSound(u"sine=frequency=440:sample_rate=48000:duration=600"_s,
                                          u"mp2"_s, s48);
    if (!s_ready) {
        std::fprintf(stderr, "the episodes or the 10-minute suite sound could not be made\n");
    }
    FrmSetup* setup = FrmSetup::instance();
    setup->TexteDossier[0]->setText(kUpload);
    setup->CheckRadioEnvoi[1]->setValue(1);
    setup->CheckRadioEnvoi[2]->setValue(0);
    setup->CheckRadioEnvoi[3]->setValue(0);
    setup->ComboPodcastSonFormat->setCurrentIndex(setup->ComboPodcastSonFormat->findText(u"mp3"_s));
    setup->ComboPodCastSonFrequence->setCurrentIndex(
        setup->ComboPodCastSonFrequence->findText(u"44100"_s));
    setup->ComboPodCastSonBitRate->setCurrentIndex(
        setup->ComboPodCastSonBitRate->findText(u"128"_s));
}

} // namespace

int main(int argc, char** argv) {
    const int code = bench::runOnDemoSite(argc, argv, prepare);
    return s_ready ? code : 1;
}

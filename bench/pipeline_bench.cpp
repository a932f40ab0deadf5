#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTime>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench_peers.h"
#include "common/date_vb.h"
#include "common/hidden_label.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_site.h"
#include "datagram_request.h"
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
// A 4-second suite sound of the same song, for the request that goes as far as the server.
const QString kShortTrack = u"C:\\Sons\\JIN00123_4s.s48"_s;
constexpr int kEpisodes = 10000;
bool s_ready = false;
bench::FtpWorld* s_ftp = nullptr;
// The per-track file a track request's datagram names, and two remote folders of the show: one
// of 10 other files, one of 50,000.
const QString kTrackIni = u"C:\\Sta\\JIN00123.ini"_s;
const QString kFewFolder = u"/few/"_s;
const QString kManyFolder = u"/many/"_s;
bool s_foldersReady = false;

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

// Python's ftplib from its start to the first byte of a file on the server: connection, login,
// STOR and one block sent; seconds.
double ftplibFirstByte(const QString& file) {
    static const QString script = uR"(import ftplib, sys, time
port, user, password, path = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
block = open(path, 'rb').read(65536)
t = time.perf_counter()
f = ftplib.FTP()
f.connect('127.0.0.1', port)
f.login(user, password)
f.voidcmd('TYPE I')
conn = f.transfercmd('STOR /ftplib.mp3')
conn.sendall(block)
print('%.6f' % (time.perf_counter() - t))
conn.close()
f.voidresp()
f.quit()
)"_s;
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, script, QString::number(s_ftp->port),
                                         bench::kFtpUser, bench::kFtpPassword, file});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        return -1;
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

// The time of day (ms) of the last log line at or after `since` that holds `text`; -1
// when none. Log lines begin "HH:MM:SS:mmm :"; those not yet in the day file are in the lists.
int lastLoggedAfter(const QString& text, int since) {
    QStringList lines;
    const QDir folder(platform::win::toNativePath(Lib_Public::PbSDossierLog));
    for (const QString& name : folder.entryList({u"*.Log"_s}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            lines << QString::fromLatin1(file.readAll()).split(u"\r\n"_s);
        }
    }
    const common::LogControls& lists = common::logControls();
    lines << lists.ListeLogTemp << lists.ListeLog;
    int found = -1;
    for (const QString& line : lines) {
        const QTime at = QTime::fromString(line.left(12), u"HH:mm:ss:zzz"_s);
        if (at.isValid() && line.contains(text) && at.msecsSinceStartOfDay() >= since) {
            found = std::max(found, at.msecsSinceStartOfDay());
        }
    }
    return found;
}

// A track request with a 4-second sound on the same 10,000 episodes, sent for real to the test
// FTP server: from the request to the first byte of the sound on the server (its STOR), beside
// ffmpeg alone converting the same sound plus ftplib's own way to a first byte, in the same
// round, the request first in one round and its peers first in the next. Minimum and median of
// the rounds.
void BM_TrackRequestToFirstByte4Seconds(benchmark::State& state) {
    if (!s_ready || s_ftp == nullptr) {
        state.SkipWithError("the episodes, the sounds or the FTP server could not be made");
        return;
    }
    const QString history = platform::win::toNativePath(Lib_Site::PbTBase[0].DossierShared) +
                            u"/TK7_PodCast_Sons_Uploades.ini"_s;
    const QString log = s_ftp->dir.filePath(u"server.log"_s);
    std::vector<double> ours;
    std::vector<double> peers;
    std::vector<double> ratios;
    // The request's steps from the day log: up to the converter's start, the converter, and
    // from its end to the first byte on the server; ffmpeg alone beside them.
    std::vector<double> beforeConverter;
    std::vector<double> converter;
    std::vector<double> afterConverter;
    std::vector<double> ffmpegAlone;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The request and its peers take turns going first, so that neither gains from what
        // the other left warm (the sound's pages, the server's process, the processors' pace).
        const bool peersFirst = round++ % 2 == 1;
        double ffmpeg = 0;
        double firstByte = 0;
        const QString converted = platform::win::toNativePath(kUpload) + u"/ffmpeg4.mp3"_s;
        const auto runPeers = [&] {
            QElapsedTimer t;
            t.start();
            if (!bench::ffmpegToMp3Alone(platform::win::toNativePath(kShortTrack), converted,
                                         u"44100"_s)) {
                return false;
            }
            ffmpeg = bench::secondsOf(t);
            firstByte = ftplibFirstByte(converted);
            return firstByte >= 0;
        };
        if (peersFirst && !runPeers()) {
            state.SkipWithError("ffmpeg alone or ftplib's upload failed");
            return;
        }
        state.ResumeTiming();
        // The sound has not been sent yet: the request sends it again each round.
        QFile::remove(history);
        publishing::PublicationRequest r;
        r.form = publishing::PublicationRequest::Form::Track;
        r.time = common::DateVb::now();
        r.songCode = kSong;
        r.trackSound = kShortTrack;
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        const int startOfDay = QTime::currentTime().msecsSinceStartOfDay();
        publishing::publishEpisode(r);
        state.PauseTiming();
        const qint64 stored = bench::firstStoreInLogFile(log, start);
        if (stored < 0) {
            state.SkipWithError("the request sent nothing to the server");
            return;
        }
        const double request = static_cast<double>(stored - start) / 1000.0;
        const int converterStart = lastLoggedAfter(u":Convert: Start: "_s, startOfDay);
        const int converterEnd = lastLoggedAfter(u":Convert: End"_s, startOfDay);
        if (converterStart < 0 || converterEnd < converterStart) {
            state.SkipWithError("the converter's lines are not in the log");
            return;
        }
        if (!peersFirst && !runPeers()) {
            state.SkipWithError("ffmpeg alone or ftplib's upload failed");
            return;
        }
        const int storedOfDay =
            QDateTime::fromMSecsSinceEpoch(stored).time().msecsSinceStartOfDay();
        beforeConverter.push_back(converterStart - startOfDay);
        converter.push_back(converterEnd - converterStart);
        afterConverter.push_back(storedOfDay - converterEnd);
        ffmpegAlone.push_back(1000.0 * ffmpeg);
        ours.push_back(request);
        peers.push_back(ffmpeg + firstByte);
        ratios.push_back(request / (ffmpeg + firstByte));
        state.ResumeTiming();
    }
    state.counters["request_min_ms"] = 1000.0 * *std::min_element(ours.begin(), ours.end());
    state.counters["request_median_ms"] = 1000.0 * bench::medianOf(ours);
    state.counters["peers_min_ms"] = 1000.0 * *std::min_element(peers.begin(), peers.end());
    state.counters["peers_median_ms"] = 1000.0 * bench::medianOf(peers);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = bench::medianOf(ratios);
    state.counters["before_converter_median_ms"] = bench::medianOf(beforeConverter);
    state.counters["converter_median_ms"] = bench::medianOf(converter);
    state.counters["ffmpeg_alone_median_ms"] = bench::medianOf(ffmpegAlone);
    state.counters["after_converter_median_ms"] = bench::medianOf(afterConverter);
}

// The show's remote folder, written into its record.
bool setShowFolder(const QString& folder) {
    if (db::getEqualKey0(0, 1, 43, u"POD00001"_s, u"Bench"_s) != 0) {
        return false;
    }
    db::PbTBtrBuf043.setText(db::TBtrBuf043::FTPDossier, folder);
    QString key = u"POD00001"_s;
    db::BTRieve(0, platform::btrieve::op::Update, key, 0, 43, 1, u"Bench"_s);
    return db::PbIBtrStatus == 0;
}

// A track request's datagram to listener 0, from its sending to the first STOR of the sound on
// the server, with the show's folder holding 10 other files in one round and 50,000 in the
// next: what a request pays before its first byte for what the folder holds. The minimum and
// the median of each size, whole and from the sound's upload call on (the publication page's
// own listing of the folder, one log line per entry, comes before that call).
void BM_DatagramToFirstStoreByFolderSize(benchmark::State& state) {
    if (!s_ready || s_ftp == nullptr || !s_foldersReady) {
        state.SkipWithError("the episodes, the sounds, the folders or the FTP server could not "
                            "be made");
        return;
    }
    FrmSetup* setup = FrmSetup::instance();
    const quint16 port = bench::listenOnAFreePort(setup);
    const QString history = platform::win::toNativePath(Lib_Site::PbTBase[0].DossierShared) +
                            u"/TK7_PodCast_Sons_Uploades.ini"_s;
    const QString log = s_ftp->dir.filePath(u"server.log"_s);
    const QByteArray datagram = (u"<POD:"_s + kTrackIni + u">"_s).toLatin1();
    std::vector<double> few;
    std::vector<double> many;
    // From the sound's upload call (its log line) to its STOR: what the upload itself does before
    // the first byte, the put-back's look at the name included; the page's listing of the folder
    // before it, one log line per entry, is not in it.
    std::vector<double> fewCall;
    std::vector<double> manyCall;
    int round = 0;
    QUdpSocket sender;
    for (auto _ : state) {
        const bool large = round++ % 2 == 1;
        state.PauseTiming();
        QFile::remove(history);
        if (!setShowFolder(large ? kManyFolder : kFewFolder)) {
            state.SkipWithError("the show's folder could not be written");
            break;
        }
        setup->TexteUDPDonneeRecues[0]->setText(QString());
        state.ResumeTiming();
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        const int startOfDay = QTime::currentTime().msecsSinceStartOfDay();
        sender.writeDatagram(datagram, QHostAddress::LocalHost, port);
        bench::waitForTheRequestOf(setup, datagram);
        state.PauseTiming();
        const qint64 stored = bench::firstStoreInLogFile(log, start);
        if (stored < 0) {
            state.SkipWithError("the datagram's request sent nothing to the server");
            break;
        }
        (large ? many : few).push_back(static_cast<double>(stored - start));
        const int call = lastLoggedAfter(u"UDP: Upload Auto: Upload: Sound file: "_s, startOfDay);
        if (call < 0) {
            state.SkipWithError("the sound's upload line is not in the log");
            break;
        }
        (large ? manyCall : fewCall)
            .push_back(QDateTime::fromMSecsSinceEpoch(stored).time().msecsSinceStartOfDay() - call);
        state.ResumeTiming();
    }
    setup->CheckUDPInActif[0]->setValue(0);
    setShowFolder(u"/"_s);
    if (few.empty() || many.empty()) {
        return;
    }
    state.counters["few_min_ms"] = *std::min_element(few.begin(), few.end());
    state.counters["few_median_ms"] = bench::medianOf(few);
    state.counters["many_min_ms"] = *std::min_element(many.begin(), many.end());
    state.counters["many_median_ms"] = bench::medianOf(many);
    state.counters["few_call_to_store_min_ms"] = *std::min_element(fewCall.begin(), fewCall.end());
    state.counters["few_call_to_store_median_ms"] = bench::medianOf(fewCall);
    state.counters["many_call_to_store_min_ms"] =
        *std::min_element(manyCall.begin(), manyCall.end());
    state.counters["many_call_to_store_median_ms"] = bench::medianOf(manyCall);
}

} // namespace

BENCHMARK(BM_DatagramToFirstStoreByFolderSize)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TrackRequest10Minutes)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_TrackRequestToFirstByte4Seconds)->Unit(benchmark::kMillisecond)->Iterations(12);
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
    s_ready = inserted &&
              bench::makeSuiteSound(u"sine=frequency=440:sample_rate=48000:duration=600"_s,
                                    u"mp2"_s, s48) &&
              bench::makeSuiteSound(u"sine=frequency=440:sample_rate=48000:duration=4"_s, u"mp2"_s,
                                    platform::win::toNativePath(kShortTrack));
    // The show publishes to the test FTP server, into its root.
    static bench::FtpWorld ftp;
    // A show's port field holds a signed 16-bit number: the server listens under 32768.
    const auto start = [](bench::FtpWorld& w) {
        const QString root = w.dir.path();
        w.server.start(u"/usr/bin/python3"_s,
                       {QStringLiteral(FEEDMILL_FTP_SERVER_SCRIPT), u"--home"_s, root + u"/home"_s,
                        u"--user"_s, bench::kFtpUser, u"--password"_s, bench::kFtpPassword,
                        u"--log"_s, root + u"/server.log"_s, u"--port-below"_s, u"32768"_s});
        QByteArray out;
        while (!out.contains('\n') && w.server.waitForReadyRead(20000)) {
            out += w.server.readAllStandardOutput();
        }
        w.port = out.startsWith("PORT ") ? out.mid(5).trimmed().toInt() : 0;
        return w.port != 0;
    };
    if (ftp.dir.isValid() && QDir(ftp.dir.path()).mkpath(u"home"_s) && start(ftp) &&
        db::getEqualKey0(0, 1, 43, u"POD00001"_s, u"Bench"_s) == 0) {
        db::TBtrBuf043& show = db::PbTBtrBuf043;
        show.setText(db::TBtrBuf043::FTPServeur, u"127.0.0.1"_s);
        show.setText(db::TBtrBuf043::FTPNoPort, QString::number(ftp.port));
        show.setText(db::TBtrBuf043::FTPUser, bench::kFtpUser);
        show.setText(db::TBtrBuf043::FTPPW, bench::kFtpPassword);
        show.setText(db::TBtrBuf043::FTPDossier, u"/"_s);
        QString key = u"POD00001"_s;
        db::BTRieve(0, platform::btrieve::op::Update, key, 0, 43, 1, u"Bench"_s);
        if (db::PbIBtrStatus == 0) {
            s_ftp = &ftp;
        }
    }
    if (s_ftp != nullptr) {
        s_foldersReady = true;
        const QString home = ftp.dir.path() + u"/home"_s;
        for (const auto& [folder, others] :
             {std::pair{kFewFolder, 10}, std::pair{kManyFolder, 50000}}) {
            const QString path = home + folder;
            s_foldersReady = s_foldersReady && QDir().mkpath(path);
            for (int i = 0; i < others && s_foldersReady; ++i) {
                QFile file(path + u"other%1.mp3"_s.arg(i, 5, 10, QChar(u'0')));
                s_foldersReady = file.open(QIODevice::WriteOnly);
            }
        }
        const QString ini = platform::win::toNativePath(kTrackIni);
        QDir().mkpath(QFileInfo(ini).path());
        QFile file(ini);
        s_foldersReady =
            s_foldersReady && file.open(QIODevice::WriteOnly) &&
            file.write("[CodeMorceau]\r\nId=" + kSong.toLatin1() +
                       "\r\n[FichierSon]\r\nServeur=" + kShortTrack.toLatin1() + "\r\n") > 0;
    }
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
    if (s_ftp != nullptr) {
        s_ftp->server.terminate();
        s_ftp->server.waitForFinished(5000);
    }
    return s_ready ? code : 1;
}

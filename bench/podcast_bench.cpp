#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_peers.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "datagram_request.h"
#include "demo_site_program.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/folder_names.h"
#include "platform/win/paths.h"
#include "publishing/owed_deletions.h"
#include "publishing/request_runner.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;

// One automatic podcast of a ten-minute track on the started program, to the feed's "226" on a
// pyftpdlib server on 127.0.0.1, beside its peers one after another: ffmpeg converting the same
// source with the converter stand-in's options, mutagen writing the same frames in one save, and
// the curl tool sending the three files over one connection. Runs alternate; the best of each is
// kept, with the shares of the run's conversion, tagging, uploads and own steps from its log.
namespace {

const QString kSource = u"C:\\TK_Sons\\Musique\\long.s48"_s;
const QString kIni = u"C:\\OnAir\\long.ini"_s;
// A 4-second track and its per-track file, for the requests timed to their first STOR.
const QString kShortSource = u"C:\\TK_Sons\\Musique\\court.s48"_s;
const QString kShortIni = u"C:\\OnAir\\court.ini"_s;
constexpr int kManyOthers = 50000;
constexpr int kFewOthers = 10;
constexpr int kLeftovers = 5;
const QString kPicture = u"C:\\Tarvik\\Shared\\Image\\Morceau\\00000001.jpg"_s;
const QString& kUser = bench::kFtpUser;
const QString& kPassword = bench::kFtpPassword;

using World = bench::FtpWorld;

World* s_world = nullptr;

QString native(const QString& windowsPath) {
    return platform::win::toNativePath(windowsPath);
}

bool startServer(World& w) {
    if (!w.dir.isValid() || !QDir(w.dir.path()).mkpath(u"home/auto"_s)) {
        return false;
    }
    return w.startServer();
}

// ffmpeg alone, with the options that the converter stand-in gives it for this conversion.
bool ffmpegOnly(const QString& target) {
    return bench::ffmpegToMp3Alone(native(kSource), target, u"48000"_s);
}

// mutagen writing the frames that the automatic tagging writes, comment and picture in one save.
bool mutagenOnly(const QString& file) {
    return bench::runsCleanly(u"/usr/bin/python3"_s, {u"-c"_s, uR"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TCON, TLAN, TYER, TDAT, TPUB, TSSE, COMM, APIC
t = ID3()
t.add(TIT2(encoding=1, text="La vie en rose"))
t.add(TPE1(encoding=1, text="ÉDITH PIAF"))
t.add(TCON(encoding=1, text="Speech"))
t.add(TLAN(encoding=1, text="French (France): fr-fr"))
t.add(TYER(encoding=1, text="2026"))
t.add(TDAT(encoding=1, text="13/12/2026"))
t.add(TPUB(encoding=1, text="Radio Tarvik Démo"))
t.add(TSSE(encoding=1, text="Tarvik"))
t.add(COMM(encoding=1, lang="fra", desc="Description du commentaire",
           text="La vie en rose\nChanson d'été à la française.\n"))
t.add(APIC(encoding=1, mime="image/jpeg", type=3, desc="Description de l'image",
           data=open(sys.argv[2], "rb").read()))
t.save(sys.argv[1], v2_version=3)
)"_s,
                                                      file, native(kPicture)});
}

// The curl tool sending the three files to the remote folder over one connection.
bool curlOnly(const QStringList& files) {
    return bench::runsCleanly(u"curl"_s, {u"-s"_s, u"--user"_s, kUser + u':' + kPassword, u"-T"_s,
                                          u"{"_s + files.join(u',') + u"}"_s,
                                          u"ftp://127.0.0.1:%1/peers/"_s.arg(s_world->port),
                                          u"--ftp-create-dirs"_s});
}

// Every log line so far: the day files, then the lists.
QStringList logLines() {
    QStringList lines;
    const QDir folder(native(Lib_Public::PbSDossierLog));
    for (const QString& name : folder.entryList({u"*.Log"_s}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            lines << QString::fromLatin1(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        }
    }
    const common::LogControls& c = common::logControls();
    return lines + c.ListeLogTemp + c.ListeLog;
}

// The time of the last line holding `text`, in milliseconds of the day; -1 when none.
int lastTime(const QStringList& lines, const QString& text) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines[i].contains(text)) {
            const QTime t = QTime::fromString(lines[i].left(12), u"HH:mm:ss:zzz"_s);
            return t.isValid() ? t.msecsSinceStartOfDay() : -1;
        }
    }
    return -1;
}

struct Shares {
    double conversion = 0;
    double tagging = 0;
    double uploads = 0;
};

Shares sharesOfLastRun() {
    const QStringList lines = logLines();
    const auto span = [&](const QString& from, const QString& to) {
        const int a = lastTime(lines, from);
        const int b = lastTime(lines, to);
        return a < 0 || b < 0 ? 0.0 : (b - a) / 1000.0;
    };
    return {span(u"Launch Convert: Frm_Main:GestionPodCastVantorel"_s,
                 u"UDP: Upload Auto: Load FrmTagMp3"_s),
            span(u"UDP: Upload Auto: Load FrmTagMp3"_s, u"UDP: Upload Auto: Unload FrmTagMp3"_s),
            span(u"UDP: Upload Auto: Open Connexion"_s, u"UDP: Upload Auto: Close Connexion"_s)};
}

void BM_PodcastOfATenMinuteTrackAgainstItsPeers(benchmark::State& state) {
    if (s_world == nullptr) {
        state.SkipWithError("the FTP server or the ten-minute sound could not be made");
        return;
    }
    Frm_Main* main = Frm_Main::instance();
    const QString peerSound = s_world->dir.filePath(u"peer.mp3"_s);
    const QString feed = native(Lib_Public::PbSDossierLocal[0] + u"Podcast.xml"_s);
    double ours = std::numeric_limits<double>::max();
    double peers = std::numeric_limits<double>::max();
    double ffmpeg = 0;
    double mutagen = 0;
    double curl = 0;
    Shares best;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        main->GestionPodCastVantorel(0, kIni);
        const double run = bench::secondsOf(t);
        state.PauseTiming();
        if (!QFile(s_world->dir.filePath(u"server.log"_s)).exists() ||
            !QFileInfo::exists(s_world->dir.filePath(u"home/auto/Podcast.xml"_s))) {
            state.SkipWithError("the run did not send its feed");
            return;
        }
        if (run < ours) {
            ours = run;
            best = sharesOfLastRun();
        }
        t.restart();
        const bool converted = ffmpegOnly(peerSound);
        const double f = bench::secondsOf(t);
        t.restart();
        const bool tagged = converted && mutagenOnly(peerSound);
        const double m = bench::secondsOf(t);
        t.restart();
        const bool sent = tagged && curlOnly({peerSound, native(kPicture), feed});
        const double c = bench::secondsOf(t);
        if (!sent) {
            state.SkipWithError("a peer failed");
            return;
        }
        if (f + m + c < peers) {
            peers = f + m + c;
            ffmpeg = f;
            mutagen = m;
            curl = c;
        }
        state.ResumeTiming();
    }
    state.counters["ours_min_s"] = ours;
    state.counters["peers_min_s"] = peers;
    state.counters["ours_over_peers"] = ours / peers;
    state.counters["peer_ffmpeg_s"] = ffmpeg;
    state.counters["peer_mutagen_s"] = mutagen;
    state.counters["peer_curl_s"] = curl;
    state.counters["conversion_pct"] = 100.0 * best.conversion / ours;
    state.counters["tagging_pct"] = 100.0 * best.tagging / ours;
    state.counters["uploads_pct"] = 100.0 * best.uploads / ours;
    state.counters["own_steps_pct"] =
        100.0 * (ours - best.conversion - best.tagging - best.uploads) / ours;
}

// Other files in the sound folder, up to `count`, made or removed.
bool othersInSoundFolder(int count) {
    const QString folder = native(Lib_Public::PbSDossierSonLocal[0]);
    for (int i = 0; i < kManyOthers; ++i) {
        QFile f(folder + u"/autre %1.mp3"_s.arg(i, 5, 10, QChar(u'0')));
        if (i < count ? !f.exists() && !f.open(QIODevice::WriteOnly) : f.exists() && !f.remove()) {
            return false;
        }
    }
    return true;
}

// Lines left in the list of files owed a deletion, three of whose files are there.
bool leftoverLines() {
    for (int i = 0; i < kLeftovers; ++i) {
        const QString path = Lib_Public::PbSDossierSonLocal[0] + u"reste%1.mp3"_s.arg(i);
        if (i < 3) {
            QFile f(native(path));
            if (!f.open(QIODevice::WriteOnly) || f.write("reste") != 5) {
                return false;
            }
        }
        if (!publishing::oweDeletion(path)) {
            return false;
        }
    }
    return true;
}

// A track request's datagram to listener 0, the automatic podcast of a 4-second track, from the
// datagram's sending to the first STOR on the server, with 10 other files in the sound folder in
// one round and 50,000 in the next, and five lines left in the list of files owed a deletion
// each time: what a request pays before its first byte for what its sound folder holds. The
// minimum and the median of each size, and the readings of the sound folder per request.
void BM_TrackDatagramToFirstStoreBySoundFolderSize(benchmark::State& state) {
    if (s_world == nullptr) {
        state.SkipWithError("the FTP server or the sounds could not be made");
        return;
    }
    FrmSetup* setup = FrmSetup::instance();
    setup->CheckRadioEnvoi[0]->setValue(1);
    const quint16 port = bench::listenOnAFreePort(setup);
    const QString log = s_world->dir.filePath(u"server.log"_s);
    const QString soundFolder = native(Lib_Public::PbSDossierSonLocal[0]);
    const QByteArray datagram = (u"<POD:"_s + kShortIni + u">"_s).toLatin1();
    std::vector<double> few;
    std::vector<double> many;
    double fewReads = 0;
    double manyReads = 0;
    int round = 0;
    QUdpSocket sender;
    for (auto _ : state) {
        const bool large = round++ % 2 == 1;
        state.PauseTiming();
        if (!othersInSoundFolder(large ? kManyOthers : kFewOthers) || !leftoverLines()) {
            state.SkipWithError("the sound folder or the list of deletions could not be made");
            break;
        }
        setup->TexteUDPDonneeRecues[0]->setText(QString());
        const int readsBefore = platform::win::folderReads(soundFolder);
        state.ResumeTiming();
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        sender.writeDatagram(datagram, QHostAddress::LocalHost, port);
        bench::waitForTheRequestOf(setup, datagram);
        state.PauseTiming();
        const qint64 stored = bench::firstStoreInLogFile(log, start);
        if (stored < 0) {
            state.SkipWithError("the datagram's request sent nothing to the server");
            break;
        }
        (large ? many : few).push_back(static_cast<double>(stored - start));
        (large ? manyReads : fewReads) += platform::win::folderReads(soundFolder) - readsBefore;
        state.ResumeTiming();
    }
    setup->CheckUDPInActif[0]->setValue(0);
    setup->CheckRadioEnvoi[0]->setValue(0);
    static_cast<void>(othersInSoundFolder(0));
    if (few.empty() || many.empty()) {
        return;
    }
    state.counters["few_min_ms"] = *std::min_element(few.begin(), few.end());
    state.counters["few_median_ms"] = bench::medianOf(few);
    state.counters["many_min_ms"] = *std::min_element(many.begin(), many.end());
    state.counters["many_median_ms"] = bench::medianOf(many);
    state.counters["few_folder_reads"] = fewReads / static_cast<double>(few.size());
    state.counters["many_folder_reads"] = manyReads / static_cast<double>(many.size());
}

} // namespace

BENCHMARK(BM_PodcastOfATenMinuteTrackAgainstItsPeers)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_TrackDatagramToFirstStoreBySoundFolderSize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

namespace {

// A per-track file naming `source` and the sound's export name, in Windows-1252 as the on-air
// system writes it.
bool writeTrackIni(const QString& windowsPath, const QString& name, const QString& source,
                   int port) {
    const QString ini = native(windowsPath);
    QDir().mkpath(QFileInfo(ini).path());
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes =
        QStringLiteral("[FTP]\r\nServer=127.0.0.1\r\nNoPort=%1\r\nUser=%2\r\nPw=%3\r\n"
                       "Cnx=1\r\n[Son]\r\nNomExport=%5\r\nDossierExport=/auto/\r\n"
                       "Fr\u00E9quence=48000\r\n[Image]\r\nNomExport=x\r\n[XML]\r\n"
                       "NomExport=x\r\nEmission=\u00C9mission du matin\r\n"
                       "Description=L'invit\u00E9\r\n[CodeMorceau]\r\nId=00000001\r\n"
                       "[FichierSon]\r\nServeur=%4\r\n")
            .arg(port)
            .arg(kUser, kPassword, source, name)
            .toLatin1();
    return file.write(bytes) == bytes.size();
}

// The ten-minute track sound as the demo site makes its titles, the FTP server, the per-track
// file and the options of direct sending.
void prepare() {
    static World world;
    const QString s48 = native(kSource);
    QDir().mkpath(QFileInfo(s48).path());
    if (!startServer(world) ||
        !bench::makeSuiteSound(
            u"aevalsrc=exprs='0.3*sin(2*PI*440*t)+0.3*sin(2*PI*660*t)':s=48000:d=600"_s,
            u"libtwolame"_s, s48)) {
        std::fprintf(stderr, "the FTP server or the ten-minute sound could not be made\n");
        return;
    }
    if (!bench::makeSuiteSound(u"sine=frequency=440:sample_rate=48000:duration=4"_s,
                               u"libtwolame"_s, native(kShortSource)) ||
        !writeTrackIni(kIni, u"Long"_s, kSource, world.port) ||
        !writeTrackIni(kShortIni, u"Court"_s, kShortSource, world.port)) {
        std::fprintf(stderr, "the 4-second sound or a per-track file could not be made\n");
        return;
    }
    FrmSetup* setup = FrmSetup::instance();
    setup->TexteNomRadio->setText(u"Radio Bench"_s);
    setup->TexteDefaultWebSite->setText(u"http://radio.example/"_s);
    s_world = &world;
}

} // namespace

int main(int argc, char** argv) {
    const int code = bench::runOnDemoSite(argc, argv, prepare);
    if (s_world != nullptr) {
        s_world->server.kill();
        s_world->server.waitForFinished();
    }
    return s_world != nullptr ? code : 1;
}

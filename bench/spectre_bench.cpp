// The level profile and waveform of an hour of sound: building the profile of the spectrum copy
// against decoding that copy, reading the profile back and drawing it, and the whole "Spectre"
// command against ffmpeg alone encoding the same source.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "settings/frm_setup.h"
#include "sound/lib_directx.h"
#include "sound/son_episode.h"

using namespace Qt::StringLiterals;

namespace {

int soundSeconds() {
    return qEnvironmentVariableIsSet("FEEDMILL_BENCH_SOUND_SECONDS")
               ? qEnvironmentVariableIntValue("FEEDMILL_BENCH_SOUND_SECONDS")
               : 3600;
}

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

void ffmpeg(const QStringList& arguments) {
    QProcess::execute(u"ffmpeg"_s,
                      QStringList{u"-nostdin"_s, u"-y"_s, u"-loglevel"_s, u"error"_s} + arguments);
}

// The program on the null output with the converter stand-in, an episode whose sound is an hour
// (FEEDMILL_BENCH_SOUND_SECONDS) of MP3 at 44100 Hz and 128 kbit/s, and its spectrum copy.
struct World {
    World() {
        const QString r = dir.path();
        pointEnvironmentAt(r);
        qputenv("TARVIK_AUDIO_NULL_ONLY", "1");
        QDir().mkpath(r + u"/drives/d/Sons"_s);
        QDir().mkpath(r + u"/drives/e/Podcast"_s);
        QDir().mkpath(r + u"/drives/c/Windows/System32"_s);
        QFile(r + u"/drives/c/Windows/System32/amp3dj.ocx"_s).open(QIODevice::WriteOnly);
        ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s,
                u"sine=frequency=440:sample_rate=44100:duration=%1"_s.arg(soundSeconds()), u"-ac"_s,
                u"2"_s, u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s,
                r + u"/drives/d/Sons/Episode.mp3"_s});
        static_cast<void>(Lib_Main::SetRegValue(
            Lib_Main::HKEY_LOCAL_MACHINE,
            u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CoreConverter.exe"_s,
            u"Path"_s,
            platform::win::fromNativePath(
                QFileInfo(QStringLiteral(FEEDMILL_CORE_CONVERTER)).absolutePath()),
            1));
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        platform::win::setMsgBoxAnswerer(
            [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbNo; });
        main = Frm_Main::instance();
        FrmSetup::instance()->TextArticleDossierSons->setText(u"E:\\Podcast"_s);
        Lib_DirectX::InitDirectXOut(0, 0);
        main->TexteEmission[0]->setText(u"POD00001"_s);
        main->TexteArticle[0]->setText(u"ART00003"_s);
        main->TexteArticle[16]->setText(u"D:\\Sons\\Episode.mp3"_s);
        main->PictureBMPCartouche[0]->resize(540, 109);
    }
    ~World() {
        FrmSetup::unload();
        Frm_Main::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        common::logControls().ListeLog.clear();
        common::logControls().ListeLogTemp.clear();
    }
    QString native(const QString& path) const { return platform::win::toNativePath(path); }

    QTemporaryDir dir;
    Frm_Main* main = nullptr;
};

// One world for the three benchmarks: the hour of sound is made once.
std::unique_ptr<World> theWorld;

World& world() {
    if (!theWorld) {
        theWorld = std::make_unique<World>();
    }
    return *theWorld;
}

const QString kCopy = u"E:\\Podcast\\POD00001_ART00003.mp2"_s;
const QString kProfile = u"E:\\Podcast\\POD00001_ART00003.gpx"_s;

// The whole command, then ffmpeg alone encoding the episode's sound as the converter does.
void BM_SpectreAgainstFfmpeg(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w.main->GenererSpectre();
        const double spectrum = seconds(t);
        t.restart();
        ffmpeg({u"-i"_s, w.native(u"D:\\Sons\\Episode.mp3"_s), u"-ar"_s, u"48000"_s, u"-ac"_s,
                u"2"_s, u"-c:a"_s, u"libtwolame"_s, u"-b:a"_s, u"256k"_s, u"-f"_s, u"mp2"_s,
                w.dir.path() + u"/alone.mp2"_s});
        const double alone = seconds(t);
        state.counters["spectre_s"] = spectrum;
        state.counters["ffmpeg_alone_s"] = alone;
        state.counters["overhead_percent"] = 100.0 * (spectrum - alone) / alone;
        state.counters["overhead_s"] = spectrum - alone;
    }
    state.counters["levels"] = static_cast<double>(w.main->PvTableEnergie.size() - 1);
}
BENCHMARK(BM_SpectreAgainstFfmpeg)->Iterations(1)->Unit(benchmark::kSecond);

// Building the profile of the spectrum copy (deleted first) against decoding that copy.
void BM_ProfileBuildAgainstDecode(benchmark::State& state) {
    World& w = world();
    if (!QFileInfo::exists(w.native(kCopy))) {
        w.main->GenererSpectre();
    }
    for (auto _ : state) {
        QFile::remove(w.native(kProfile));
        QElapsedTimer t;
        t.start();
        int32_t nb = 0;
        Lib_DirectX::EnergieLit(nb, kCopy, 1000, w.main->PvTableEnergie);
        const double build = seconds(t);
        t.restart();
        ffmpeg({u"-i"_s, w.native(kCopy), u"-f"_s, u"null"_s, u"-"_s});
        const double decode = seconds(t);
        state.counters["build_ms"] = build * 1000;
        state.counters["decode_ms"] = decode * 1000;
        state.counters["ratio"] = build / decode;
        state.counters["copy_MB"] = static_cast<double>(QFileInfo(w.native(kCopy)).size()) / 1e6;
        state.counters["levels"] = nb;
    }
}
BENCHMARK(BM_ProfileBuildAgainstDecode)->Iterations(3)->Unit(benchmark::kMillisecond);

// Reading a fresh profile back and drawing the waveform and the grid.
void BM_ProfileReadAndDraw(benchmark::State& state) {
    World& w = world();
    if (!QFileInfo::exists(w.native(kCopy))) {
        w.main->GenererSpectre();
    }
    int32_t nb = 0;
    const int32_t duration = soundSeconds() * 1000;
    Lib_DirectX::EnergieLit(nb, kCopy, duration, w.main->PvTableEnergie);
    for (auto _ : state) {
        Lib_DirectX::EnergieLit(nb, kCopy, duration, w.main->PvTableEnergie);
        float zoom = 1.0f;
        const float correction = 0.0f;
        w.main->EnergieAffiche(w.main->PictureBMPCartouche[0], nb, zoom, 0, w.main->PvTableEnergie,
                               sound::kSpectrumColour, correction);
        w.main->EnergieAfficheQuadrillage(w.main->PictureBMPCartouche[0], nb, duration);
    }
    state.counters["levels"] = nb;
}
BENCHMARK(BM_ProfileReadAndDraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The windows go before the application.
    return runWidgetBenchmarks(argc, argv, [] { theWorld.reset(); });
}

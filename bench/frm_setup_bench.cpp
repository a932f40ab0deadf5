#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "platform/win/msgbox.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;

namespace {

// A private world with a full general settings file: every key of the group set.
struct World {
    World() {
        const QString r = dir.path();
        pointEnvironmentAt(r);
        const QString folder = r + u"/drives/c/Tarvik/Settings/TK7_Feedmill"_s;
        QDir().mkpath(folder);
        QFile f(folder + u"/TK7_Feedmill.Ini"_s);
        f.open(QIODevice::WriteOnly);
        f.write("[Windows]\r\nReboot=0\r\nRebootTempo=15000\r\n"
                "[Dossiers]\r\nUpload=C:\\Tarvik\\Upload\\\r\nTemp=C:\\Tarvik\\Temp\\\r\n"
                "[Radio]\r\nNom=Radio Tarvik\r\nProprietaire=Tarvik\r\n"
                "WebSite=http://radio.example\r\nLangue=33\r\nEncodage=108\r\nEnvoiDirect=0\r\n"
                "UploaderUniquementArticle=1\r\nGenererHTML=0\r\nDateYYYYMMDD=1\r\n"
                "EnvoiDirectFormatSon=<ddMMYYYY>_<Lib_TK>\r\n"
                "[Emission]\r\nWebMaster=web@radio.example\r\nCopyRight=Radio Tarvik\r\n"
                "Editeur=Tarvik\r\nCategorie=Musique\r\nDomaine=radio.example\r\n"
                "Journaliste=Claire\r\nFormatFichierSon=<Id_Emission>_<Id_Article>_<yyyyMMdd>\r\n"
                "NePublierQueLeSon=1\r\n"
                "[Articles]\r\nType=2\r\nDossierSon=C:\\Tarvik\\Sons\\\r\n"
                "[Player_00]\r\nDevice=0\r\n[Player_0]\r\nAnalog=-35\r\n"
                "[Article]\r\nImportTK_0=1\r\nImportTK_1=1\r\nImportTK_2=0\r\n"
                "[UDP_IN]\r\nLib_0=Antenne\r\nIP_0=127.0.0.1\r\nPort_0=0\r\nActif_0=1\r\n"
                "Lib_1=UDP In #2\r\nIP_1=0.0.0.0\r\nPort_1=97\r\nActif_1=0\r\n"
                "Lib_2=UDP In #3\r\nIP_2=0.0.0.0\r\nPort_2=98\r\nActif_2=0\r\n"
                "Lib_3=UDP In #4\r\nIP_3=0.0.0.0\r\nPort_3=99\r\nActif_3=0\r\n"
                "[Convert]\r\nFormat=0\r\nFrequence=0\r\nBitRate=2\r\nMono=0\r\n");
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        platform::win::setMsgBoxAnswerer(
            [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbNo; });
    }
    QTemporaryDir dir;
};

void unloadSetup() {
    Lib_Public::PbBSetupModifGeneral = false;
    FrmSetup::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    common::logControls().ListeLog.clear();
    common::logControls().ListeLogTemp.clear();
}

// The options window's load, steps 1 to 8, without the splash.
void BM_FrmSetupLoad(benchmark::State& state) {
    World world;
    Lib_Public::PbBMsgInitAffiche = false;
    for (auto _ : state) {
        Lib_Main::resetFolderMemory();
        Lib_Public::PbSDossierSettings.clear();
        benchmark::DoNotOptimize(FrmSetup::instance());
        state.PauseTiming();
        unloadSetup();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FrmSetupLoad)->Unit(benchmark::kMillisecond);

// One save of the general group: its 49 keys.
void BM_SaveSettings(benchmark::State& state) {
    World world;
    FrmSetup* w = FrmSetup::instance();
    for (auto _ : state) {
        w->SaveSettings();
    }
    unloadSetup();
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

// One step of a level slider drag on the null output: the two levels, four volume calls and
// the level line written to the day file at once. 1,000 steps, over the whole range.
void BM_LevelScroll(benchmark::State& state) {
    World world;
    qputenv("TARVIK_AUDIO_NULL_ONLY", "1");
    FrmSetup* w = FrmSetup::instance();
    Lib_Public::PbSDossierLog = u"C:\\Log\\"_s;
    QDir().mkpath(world.dir.path() + u"/drives/c/Log"_s);
    QSlider* slider = w->SliderAnalogLevelOut[0];
    int step = 1; // the slider starts at 0: every step moves it
    for (auto _ : state) {
        // A position set this way is a user's move: it raises the scroll event.
        slider->setSliderPosition(-(step % 101));
        ++step;
    }
    // Shows that every step reached the day file.
    QDirIterator logs(world.dir.path() + u"/drives/c/Log"_s, {u"*.Log"_s}, QDir::Files);
    qsizetype lines = 0;
    while (logs.hasNext()) {
        QFile f(logs.next());
        if (f.open(QIODevice::ReadOnly)) {
            lines += f.readAll().count("Analog  Level set to : ");
        }
    }
    state.counters["level_lines"] = static_cast<double>(lines);
    unloadSetup();
}
BENCHMARK(BM_LevelScroll)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}

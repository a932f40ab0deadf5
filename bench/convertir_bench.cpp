#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "bench_peers.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_sons.h"
#include "demo_site_program.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;

// "Convertir" on the episode page of a started program: a 30-minute suite sound (MPEG-1 Layer II,
// 48 kHz, 256 kbit/s) to MP3 under the default settings through the converter stand-in, beside
// ffmpeg alone converting the same file the same way. The program's share is the difference.
namespace {

const QString kTitle = u"JIN00123"_s;
const QString kS48 = u"C:\\Sons\\Jingles 2\\JIN00123.s48"_s;
const QString kTarget = u"E:\\Sortie\\episode.mp3"_s;
bool s_ready = false;

// ffmpeg alone, with the options that the converter stand-in gives it for that conversion.
bool ffmpegOnly(const QString& sortie) {
    return bench::ffmpegToMp3Alone(platform::win::toNativePath(kS48), sortie, u"44100"_s);
}

void BM_Convertir30Minutes(benchmark::State& state) {
    if (!s_ready) {
        state.SkipWithError("the 30-minute suite sound could not be made");
        return;
    }
    Frm_Main* main = Frm_Main::instance();
    const QString target = platform::win::toNativePath(kTarget);
    double programme = 0;
    double ffmpeg = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        main->CommandArticle_Click(7);
        programme += static_cast<double>(t.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        if (main->TexteArticle[16]->Text() != kTarget || !QFile::exists(target)) {
            state.SkipWithError("the conversion did not give its target");
            return;
        }
        t.restart();
        if (!ffmpegOnly(target + u".ffmpeg.mp3"_s)) {
            state.SkipWithError("ffmpeg alone failed");
            return;
        }
        ffmpeg += static_cast<double>(t.nsecsElapsed()) / 1e9;
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["convertir_s"] = programme / n;
    state.counters["ffmpeg_s"] = ffmpeg / n;
    state.counters["program_share_pct"] = 100.0 * (programme - ffmpeg) / programme;
}

} // namespace

BENCHMARK(BM_Convertir30Minutes)->Unit(benchmark::kSecond)->Iterations(3);

namespace {

// The track's recorder-table row and suite sound, the podcast folder, the first episode of the
// demo show linked to the track and the save dialog answered with the target.
void prepare() {
    Lib_Sons::PbSDossierSon[0][1][2] = u"C:\\Sons\\Jingles 2\\"_s;
    db::RecordBuffer& b = db::PbTBtrBuf026;
    b.image().fill(' ');
    b.setText(db::TBtrBuf026::Code, kTitle);
    b.setText(db::TBtrBuf026::Lecteur, u"2"_s);
    QString key = kTitle;
    db::BTRieve(0, platform::btrieve::op::Insert, key, 0, 26, 1, u"Bench"_s);
    const QString s48 = platform::win::toNativePath(kS48);
    QDir().mkpath(QFileInfo(s48).path());
    QDir().mkpath(platform::win::toNativePath(u"E:\\Sortie\\"_s));
    s_ready = db::PbIBtrStatus == 0 &&
              bench::makeSuiteSound(u"sine=frequency=440:sample_rate=48000:duration=1800"_s,
                                    u"mp2"_s, s48);
    if (!s_ready) {
        std::fprintf(stderr, "the 30-minute suite sound could not be made\n");
    }
    FrmSetup::instance()->TextArticleDossierSons->setText(u"E:\\Podcast\\"_s);
    platform::win::setFileDialogAnswerer(
        [](const platform::win::FileDialogRequest&) -> std::optional<QString> { return kTarget; });
    Frm_Main* main = Frm_Main::instance();
    main->fpSpreadEmission_Click(1, 1);
    main->fpSpreadArticle_Click(1, 1);
    main->TexteArticle[5]->setText(kTitle);
}

} // namespace

int main(int argc, char** argv) {
    const int code = bench::runOnDemoSite(argc, argv, prepare);
    return s_ready ? code : 1;
}

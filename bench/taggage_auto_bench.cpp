#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "common/lib_public_chemins.h"
#include "common/lib_public_globals.h"
#include "demo_site_program.h"
#include "platform/win/paths.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;

namespace {

// A freshly converted one-hour MP3 at 128 kbit/s (about 57 MB, no tag): ten seconds of ffmpeg's
// constant-rate frames repeated; each run tags a fresh copy of it.
struct Files {
    QTemporaryDir dir;
    QString model, work, picture;
};

Files& files() {
    static Files f;
    return f;
}

void prepare() {
    Files& f = files();
    f.model = f.dir.path() + u"/modele.mp3"_s;
    f.work = f.dir.path() + u"/converti.mp3"_s;
    const QString tenSeconds = f.dir.path() + u"/dix_secondes.mp3"_s;
    QProcess::execute(u"ffmpeg"_s,
                      {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                       u"sine=frequency=440:sample_rate=44100:duration=10"_s, u"-ac"_s, u"2"_s,
                       u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s, u"-write_xing"_s, u"0"_s,
                       u"-id3v2_version"_s, u"0"_s, tenSeconds});
    QFile in(tenSeconds);
    in.open(QIODevice::ReadOnly);
    const QByteArray frames = in.readAll();
    QFile out(f.model);
    out.open(QIODevice::WriteOnly);
    for (int i = 0; i < 360; ++i) {
        out.write(frames);
    }
    out.close();

    // The track's picture (a JPEG of noise, about 100 KB) where the automatic tagging looks first.
    f.picture = platform::win::toNativePath(Lib_Public::CheckRep(Lib_Public::PbSDossierPartage[0]) +
                                            u"Image\\Morceau\\00000001.jpg"_s);
    QDir().mkpath(QFileInfo(f.picture).path());
    QImage image(390, 390, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, QRandomGenerator::global()->generate() | 0xFF000000U);
        }
    }
    image.save(f.picture, "JPG", 80);
}

// The copy is put on disk before a run, so that its writing is not counted in the save's sync.
void freshCopy() {
    QFile::remove(files().work);
    QFile::copy(files().model, files().work);
    ::sync();
}

// TaggageAuto alone, on the window that has read the fresh copy (the caller's load and reading
// are not counted here).
void BM_TaggageAuto(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        FrmTagMP3* w = FrmTagMP3::instance();
        w->TxtMp3File.setText(files().work);
        state.ResumeTiming();
        w->TaggageAuto(0, u"00000001"_s);
        state.PauseTiming();
        FrmTagMP3::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(files().work).size()) / 1e6;
    state.counters["picture_KB"] = static_cast<double>(QFileInfo(files().picture).size()) / 1024;
}
double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
// The first write of a one-hour file is compared by its minimum of 5 runs.
BENCHMARK(BM_TaggageAuto)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", minimum);

// The automatic podcast's whole step: the hidden window loads, reads the file, tags it and is
// unloaded.
void BM_LoadTagUnload(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        state.ResumeTiming();
        FrmTagMP3* w = FrmTagMP3::instance();
        w->TxtMp3File.setText(files().work);
        w->TaggageAuto(0, u"00000001"_s);
        FrmTagMP3::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_LoadTagUnload)->Unit(benchmark::kMillisecond)->Iterations(5);

// A second save of the same fields: the tag fits the room the first one left, the sound data
// stays where it is.
void BM_SecondSaveTag(benchmark::State& state) {
    freshCopy();
    FrmTagMP3* w = FrmTagMP3::instance();
    w->TxtMp3File.setText(files().work);
    w->TaggageAuto(0, u"00000001"_s);
    const qint64 size = QFileInfo(files().work).size();
    for (auto _ : state) {
        w->SaveTag();
    }
    state.counters["size_change"] = static_cast<double>(QFileInfo(files().work).size() - size);
    FrmTagMP3::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_SecondSaveTag)->Unit(benchmark::kMillisecond)->Iterations(5);

// mutagen writing the same frames, comment, picture and ID3v1 tag to a fresh copy in one save, in
// the same run (its interpreter's start-up and the copy not counted); the minimum of 5 runs,
// as it saves (in place, left to the system's cache) and followed by an fsync of the file, since
// ours is on disk when the save returns.
void BM_MutagenSave(benchmark::State& state) {
    const QString script = uR"(
import sys, os, time, shutil
from mutagen.id3 import ID3, Frames, COMM, APIC, TXXX
model, work, picture = sys.argv[1:4]
image = open(picture, 'rb').read()
best = {False: 1e9, True: 1e9}
for synced in (False, True):
    for _ in range(5):
        shutil.copyfile(model, work)
        os.sync()
        t = time.perf_counter()
        tag = ID3()
        for k, v in (('TPE1', 'ÉDITH PIAF'), ('TIT2', 'La vie en rose'), ('TCON', 'Speech'),
                     ('TLAN', 'French (France): fr-fr'), ('TYER', '2026'), ('TDAT', '14/12/2026'),
                     ('TPUB', 'Editeur'), ('TCOP', 'Copyright'), ('TRSN', 'Radio'),
                     ('TRSO', 'Proprietaire'), ('TSSE', 'Tarvik')):
            tag.add(Frames[k](encoding=1, text=[v]))
        tag.add(COMM(encoding=1, lang='fre', desc='Description du commentaire', text=['La vie en rose\nNote']))
        tag.add(APIC(encoding=0, mime='image/jpeg', type=3, desc="Description de l'image", data=image))
        tag.save(work, v1=2, v2_version=3)
        if synced:
            fd = os.open(work, os.O_RDONLY)
            os.fsync(fd)
            os.close(fd)
        best[synced] = min(best[synced], time.perf_counter() - t)
print(best[False] * 1000, best[True] * 1000)
)"_s;
    double ms = 0;
    double synced = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(u"/usr/bin/python3"_s,
                {u"-c"_s, script, files().model, files().work, files().picture});
        p.waitForFinished(300000);
        const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
        ms = out.value(0).toDouble();
        synced = out.value(1).toDouble();
    }
    state.counters["mutagen_ms"] = ms;
    state.counters["mutagen_synced_ms"] = synced;
}
BENCHMARK(BM_MutagenSave)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::runOnDemoSite(argc, argv, prepare);
}

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/tags/tag_component.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<const char*, 20> kFrames{
    "TPE1", "TIT2", "TIT3", "TXXX", "TALB", "TCON", "TLAN", "TYER", "TDAT", "TPUB",
    "TCOM", "TCOP", "TOWN", "TRSN", "TRSO", "UFID", "USER", "WXXX", "WOAR", "TSSE"};

// A one-hour MP3 at 128 kbit/s (about 57 MB): ten seconds of ffmpeg's constant-rate frames
// repeated, tagged with the twenty frames and a 300 KB picture.
struct HourFile {
    HourFile() {
        path = dir.path() + u"/heure.mp3"_s;
        const QString tenSeconds = dir.path() + u"/dix_secondes.mp3"_s;
        QProcess::execute(u"ffmpeg"_s,
                          {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                           u"sine=frequency=440:sample_rate=44100:duration=10"_s, u"-ac"_s, u"2"_s,
                           u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s, u"-write_xing"_s,
                           u"0"_s, u"-id3v2_version"_s, u"0"_s, tenSeconds});
        QFile in(tenSeconds);
        in.open(QIODevice::ReadOnly);
        const QByteArray frames = in.readAll();
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        for (int i = 0; i < 360; ++i) {
            out.write(frames);
        }
        out.close();

        const QString picture = dir.path() + u"/image.jpg"_s;
        QFile img(picture);
        img.open(QIODevice::WriteOnly);
        QByteArray bytes(300 * 1024, '\0');
        for (auto& b : bytes) {
            b = static_cast<char>(QRandomGenerator::global()->bounded(256));
        }
        img.write("\xFF\xD8\xFF\xE0" + bytes);
        img.close();

        platform::tags::TagComponent tag;
        for (const char* id : kFrames) {
            tag.SetFrame(QString::fromLatin1(id), u"Valeur de "_s + QString::fromLatin1(id));
        }
        tag.Pictures().Add(picture, u"Pochette"_s);
        tag.WriteID3v2(path);
    }
    QTemporaryDir dir;
    QString path;
};

HourFile& hourFile() {
    static HourFile file;
    return file;
}

void BM_ReadFileAndTwentyFrames(benchmark::State& state) {
    const QString path = hourFile().path;
    platform::tags::TagComponent tag;
    for (auto _ : state) {
        tag.ReadFile(path, true);
        for (const char* id : kFrames) {
            benchmark::DoNotOptimize(tag.GetFrame(QString::fromLatin1(id)));
        }
    }
    state.counters["duration_s"] = tag.Duration();
}
BENCHMARK(BM_ReadFileAndTwentyFrames)->Unit(benchmark::kMillisecond);

// mutagen loading the same file in the same run, for comparison (the interpreter's start-up
// measured apart and taken off).
void BM_MutagenLoad(benchmark::State& state) {
    const QString path = hourFile().path;
    const QString script =
        u"import sys, time\nfrom mutagen.mp3 import MP3\nfrom mutagen.id3 import ID3\n"
        u"t = time.perf_counter()\nfor _ in range(5):\n MP3(sys.argv[1]); "
        u"ID3(sys.argv[1], translate=False)\nprint((time.perf_counter() - t) / 5 * 1000)"_s;
    double ms = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(u"/usr/bin/python3"_s, {u"-c"_s, script, path});
        p.waitForFinished(60000);
        ms = p.readAllStandardOutput().trimmed().toDouble();
    }
    state.counters["mutagen_ms"] = ms;
}
BENCHMARK(BM_MutagenLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

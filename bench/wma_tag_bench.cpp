/*
 * Measures how long Cls_WMATag takes to read the tags of a short and a long WMA file, with
 * mutagen's time on the long one as a reference. The two files are made together at the first call
 * of files() and shared by the benchmarks. Our reader is timed by the benchmark loop itself, while
 * mutagen times itself inside a Python process and prints the result.
 */
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "tags/cls_wma_tag.h"

using namespace Qt::StringLiterals;

namespace {

// WMA files made by ffmpeg with a title, an artist and an album: ten seconds and one hour. The
// reader reads only the header, so both should take the same time.
struct WmaFiles {
    WmaFiles() {
        tenSeconds = make(u"dix_secondes.wma"_s, 10);
        oneHour = make(u"heure.wma"_s, 3600);
    }
    // Waits for ffmpeg to end before returning the path. At 128 kbit/s the sound data is about 160
    // KB for ten seconds and 57.6 MB for an hour, 360 times more.
    QString make(const QString& name, int seconds) const {
        const QString path = dir.path() + u"/"_s + name;
        QProcess::execute(u"ffmpeg"_s, {u"-v"_s,
                                        u"error"_s,
                                        u"-y"_s,
                                        u"-f"_s,
                                        u"lavfi"_s,
                                        u"-i"_s,
                                        u"sine=frequency=440:sample_rate=44100:duration="_s +
                                            QString::number(seconds),
                                        u"-ac"_s,
                                        u"2"_s,
                                        u"-c:a"_s,
                                        u"wmav2"_s,
                                        u"-b:a"_s,
                                        u"128k"_s,
                                        u"-metadata"_s,
                                        u"title=Titre é"_s,
                                        u"-metadata"_s,
                                        u"artist=Auteur"_s,
                                        u"-metadata"_s,
                                        u"album=Album"_s,
                                        path});
        return path;
    }
    // Declared first, so the folder exists before the constructor's body calls make; it is removed
    // with its files when the static object is destroyed at exit.
    QTemporaryDir dir;
    QString tenSeconds;
    QString oneHour;
};

WmaFiles& files() {
    static WmaFiles f;
    return f;
}

// One tag object serves all the iterations, and each one times a full read plus a lookup by name.
// The path is evaluated by the caller, so making the files falls outside the timed loop.
void readTags(benchmark::State& state, const QString& path) {
    Cls_WMATag tag;
    tag.setFilename(path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tag.ReadWMATags());
        benchmark::DoNotOptimize(tag.TagByDescriptor(u"WM/Title"_s));
    }
    state.counters["entries"] = tag.TagCount();
}

void BM_ReadWMATagsTenSeconds(benchmark::State& state) {
    readTags(state, files().tenSeconds);
}
BENCHMARK(BM_ReadWMATagsTenSeconds)->Unit(benchmark::kMicrosecond);

void BM_ReadWMATagsOneHour(benchmark::State& state) {
    readTags(state, files().oneHour);
}
BENCHMARK(BM_ReadWMATagsOneHour)->Unit(benchmark::kMicrosecond);

// mutagen's ASF reader on the same one-hour file in the same run (the interpreter's start-up
// measured apart and taken off).
void BM_MutagenAsfOneHour(benchmark::State& state) {
    // The clock starts after the import and covers 20 openings; 0.04 s in total prints 2, the
    // milliseconds for one.
    const QString script = u"import sys, time\nfrom mutagen.asf import ASF\n"
                           u"t = time.perf_counter()\nfor _ in range(20):\n ASF(sys.argv[1])\n"
                           u"print((time.perf_counter() - t) / 20 * 1000)"_s;
    double ms = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(u"/usr/bin/python3"_s, {u"-c"_s, script, files().oneHour});
        p.waitForFinished(60000);
        // Each iteration replaces the value, so the counter shows the last run. Output that is not
        // a number gives 0.
        ms = p.readAllStandardOutput().trimmed().toDouble();
    }
    // This is the figure to set beside our reader's: the benchmark's own time also holds the start
    // of the Python process.
    state.counters["mutagen_ms"] = ms;
}
BENCHMARK(BM_MutagenAsfOneHour)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // The reader lets window events run between objects.
    return runWidgetBenchmarks(argc, argv);
}

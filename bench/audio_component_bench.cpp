/*
 * Times loading a one-hour sound with its facts read, asking only for its duration, and ffprobe on
 * the same files, then measures the CPU load of playback. The first call to sounds() sets the
 * environment and has ffmpeg make the files; each benchmark makes that call before it builds a
 * component, so the component starts with both in place. The component is given drive paths such
 * as C:\heure.mp3, while ffmpeg and ffprobe get the real path under the temporary folder.
 */
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>

#include <benchmark/benchmark.h>

#include "platform/audio/audio_player.h"

using namespace Qt::StringLiterals;

namespace {

// One-hour sounds made once for the whole run: an MP3 and the suite's ".s48" (MPEG-1 Layer II).
struct Sounds {
    Sounds() {
        qputenv("TARVIK_ROOT", (dir.path() + u"/drives"_s).toUtf8());
        qputenv("TARVIK_AUDIO_NULL_ONLY", "1");
        QDir().mkpath(dir.path() + u"/drives/c"_s);
        make(u"heure.mp3"_s,
             {u"-ar"_s, u"44100"_s, u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s});
        make(u"heure.s48"_s,
             {u"-ar"_s, u"48000"_s, u"-c:a"_s, u"mp2"_s, u"-b:a"_s, u"256k"_s, u"-f"_s, u"mp2"_s});
        make(u"court.mp3"_s, {u"-t"_s, u"5"_s, u"-c:a"_s, u"libmp3lame"_s}, 5);
    }
    // The sine source is mono and "-ac 2" makes it stereo. The codec options stand after the
    // input, so they apply to the output file.
    void make(const QString& name, const QStringList& codec, int seconds = 3600) {
        QProcess::execute(u"ffmpeg"_s,
                          QStringList{u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                      u"sine=frequency=440:duration=%1"_s.arg(seconds), u"-ac"_s,
                                      u"2"_s} +
                              codec + QStringList{dir.path() + u"/drives/c/"_s + name});
    }
    QTemporaryDir dir;
};

Sounds& sounds() {
    // Built on the first call, which comes after main has made the application, and destroyed at
    // exit, when the temporary folder goes with it.
    static Sounds s;
    return s;
}

// The Arg of a benchmark is the index here: 0 is the MP3, 1 the .s48.
const QString kFiles[] = {u"C:\\heure.mp3"_s, u"C:\\heure.s48"_s};

// Loading a one-hour sound and reading its facts.
void BM_LoadAndReadSoundInfo(benchmark::State& state) {
    sounds();
    platform::audio::AudioPlayerComponent component;
    (void)component.InitDJSystem(4, 0, {0, 0, 0, 0});
    const QString file = kFiles[state.range(0)];
    for (auto _ : state) {
        int16_t player = 0;
        benchmark::DoNotOptimize(component.LoadSoundFast(player, file));
        benchmark::DoNotOptimize(component.ReadSoundInfo(player));
        benchmark::DoNotOptimize(component.soundDurationMs(player));
    }
}
BENCHMARK(BM_LoadAndReadSoundInfo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GetSoundFileDuration(benchmark::State& state) {
    sounds();
    platform::audio::AudioPlayerComponent component;
    (void)component.InitDJSystem(4, 0, {0, 0, 0, 0});
    const QString file = kFiles[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(component.GetSoundFileDuration(file));
    }
}
BENCHMARK(BM_GetSoundFileDuration)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ffprobe on the same files, for comparison.
void BM_Ffprobe(benchmark::State& state) {
    const QString file = sounds().dir.path() + (state.range(0) == 0 ? u"/drives/c/heure.mp3"_s
                                                                    : u"/drives/c/heure.s48"_s);
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s,
                               u"stream=sample_rate,bit_rate:format=duration"_s, file});
        p.waitForFinished();
    }
}
BENCHMARK(BM_Ffprobe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The program's CPU while a sound plays on the null output for 5 seconds, in per cent of a core.
void BM_PlayingCpu(benchmark::State& state) {
    sounds();
    platform::audio::AudioPlayerComponent component;
    (void)component.InitDJSystem(4, 0, {0, 0, 0, 0});
    for (auto _ : state) {
        int16_t player = 0;
        (void)component.LoadSoundFast(player, u"C:\\court.mp3"_s);
        const std::clock_t cpuStart = std::clock();
        QElapsedTimer wall;
        wall.start();
        (void)component.PlaySound(player);
        while (component.playerState(player) == platform::audio::kStatePlaying) {
            // Runs the event loop in turns of 20 ms, so timers and events are served between two
            // looks at the state and the wait itself costs little CPU.
            QEventLoop wait;
            QTimer::singleShot(20, &wait, &QEventLoop::quit);
            wait.exec();
        }
        // std::clock counts processor time, not elapsed time: 50 ms of it over a playback of 5,000
        // ms gives 100 * 50 / 5000 = 1 per cent.
        const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        state.counters["cpu_percent"] = 100.0 * cpuMs / static_cast<double>(wall.elapsed());
    }
}
// One iteration already lasts as long as the sound, and each iteration overwrites the counter.
BENCHMARK(BM_PlayingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <array>

#include <benchmark/benchmark.h>
#include <sys/time.h>

#include "platform/tags/tag_component.h"
#include "platform/tags/tag_journal.h"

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

// ---- A save in place on a one-hour file with a 5 MB cover ----------------------------------

// The same hour of sound, its tag the twenty frames, a 5 MB cover and room to spare, so that a
// save of a title of another length rewrites the tag in place and moves the cover.
struct CoverHourFile {
    CoverHourFile() {
        path = dir.path() + u"/couverture.mp3"_s;
        QFile::copy(hourFile().path, path);
        const QString picture = dir.path() + u"/couverture.jpg"_s;
        QFile img(picture);
        img.open(QIODevice::WriteOnly);
        QByteArray bytes(5 * 1024 * 1024, '\0');
        for (auto& b : bytes) {
            b = static_cast<char>(QRandomGenerator::global()->bounded(256));
        }
        img.write("\xFF\xD8\xFF\xE0" + bytes);
        img.close();
        platform::tags::TagComponent tag;
        tag.ReadFile(path, true);
        tag.setV1Title(u"Titre"_s);
        tag.WriteID3v1(path);
        tag.Pictures().Remove(1);
        tag.Pictures().Add(picture, u"Pochette"_s);
        tag.WriteID3v2(path);
    }
    QTemporaryDir dir;
    QString path;
};

CoverHourFile& coverHourFile() {
    static CoverHourFile file;
    return file;
}

// The titles a save alternates: the same length (a few bytes change) or another one (the cover
// moves: the whole tag is written again).
const std::array<QString, 2> kSameLength{u"Titre A"_s, u"Titre B"_s};
const std::array<QString, 2> kOtherLength{u"Titre"_s, u"Un titre plus long"_s};

// A save as the window makes it: the ID3v1 tag, then the ID3v2 tag, both in one new version of
// the sound renamed over it.
void BM_SaveWithA5MBCover(benchmark::State& state) {
    const QString path = coverHourFile().path;
    const auto& titles = state.range(0) == 0 ? kSameLength : kOtherLength;
    platform::tags::TagComponent tag;
    tag.ReadFile(path, true);
    const auto save = [&](const QString& title) {
        tag.setV1Title(title);
        tag.WriteID3v1(path);
        tag.SetFrame(u"TIT2"_s, title);
        tag.WriteID3v2(path);
    };
    // Once before the timing: the first save after a reading may take more room.
    save(titles[0]);
    const qint64 size = QFileInfo(path).size();
    size_t turn = 0;
    for (auto _ : state) {
        save(titles[++turn % 2]);
    }
    state.counters["same_size"] = QFileInfo(path).size() == size ? 1 : 0;
}
BENCHMARK(BM_SaveWithA5MBCover)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("title_of_another_length")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// mutagen saving the same change of the same file (ID3v2.3 and ID3v1 together, in place), the
// interpreter's start-up and the file's loading taken off; with and without a sync at the end.
void BM_MutagenSaveInPlaceWithA5MBCover(benchmark::State& state) {
    const QString path = coverHourFile().path;
    const auto& titles = state.range(0) == 0 ? kSameLength : kOtherLength;
    const QString script =
        u"import sys, os, time\nfrom mutagen.id3 import ID3, TIT2\n"
        u"titles = sys.argv[2:4]; best = [1e9, 1e9]\n"
        u"for i in range(10):\n"
        u" t = ID3(sys.argv[1]); t.add(TIT2(encoding=1, text=[titles[i % 2]]))\n"
        u" s = time.perf_counter(); t.save(sys.argv[1], v1=2, v2_version=3)\n"
        u" a = time.perf_counter()\n"
        u" fd = os.open(sys.argv[1], os.O_RDONLY); os.fsync(fd); os.close(fd)\n"
        u" b = time.perf_counter(); best = [min(best[0], a - s), min(best[1], b - s)]\n"
        u"print(best[0] * 1000, best[1] * 1000)"_s;
    QStringList ms;
    for (auto _ : state) {
        QProcess p;
        p.start(u"/usr/bin/python3"_s, {u"-c"_s, script, path, titles[0], titles[1]});
        p.waitForFinished(120000);
        ms = QString::fromLatin1(p.readAllStandardOutput().trimmed()).split(u' ');
    }
    state.counters["mutagen_ms"] = ms.value(0).toDouble();
    state.counters["mutagen_with_sync_ms"] = ms.value(1).toDouble();
}
BENCHMARK(BM_MutagenSaveInPlaceWithA5MBCover)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("title_of_another_length")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- A save of a 100 MB sound against cp of it -------------------------------------------------

// A save of a title (ID3v1 and ID3v2, as the window makes it) of a 100 MB sound, against `cp` of
// the same sound into the same folder, and `cp` followed by `sync` of the copy (a save is on the
// disk when it returns); each timed in turn, the cache as warm for one as for the other.
void BM_SaveOf100MBAgainstCp(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + u"/cent_mo.mp3"_s;
    {
        QFile in(hourFile().path);
        in.open(QIODevice::ReadOnly);
        const QByteArray hour = in.readAll();
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        while (out.size() < 100LL * 1024 * 1024) {
            out.write(hour);
        }
    }
    const QString copy = dir.path() + u"/copie.mp3"_s;
    platform::tags::TagComponent tag;
    tag.ReadFile(path, true);
    double saveMs = 0;
    double cpMs = 0;
    double cpSyncMs = 0;
    size_t turn = 0;
    for (auto _ : state) {
        const QString title = kOtherLength[++turn % 2];
        QElapsedTimer t;
        t.start();
        tag.setV1Title(title);
        tag.WriteID3v1(path);
        tag.SetFrame(u"TIT2"_s, title);
        tag.WriteID3v2(path);
        saveMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        t.restart();
        QProcess::execute(u"cp"_s, {path, copy});
        cpMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        QFile::remove(copy);
        t.restart();
        QProcess::execute(u"cp"_s, {path, copy});
        QProcess::execute(u"sync"_s, {copy});
        cpSyncMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        QFile::remove(copy);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = saveMs / n;
    state.counters["cp_ms"] = cpMs / n;
    state.counters["cp_sync_ms"] = cpSyncMs / n;
    state.counters["save_per_cp"] = saveMs / cpMs;
    state.counters["save_per_cp_sync"] = saveMs / cpSyncMs;
}
BENCHMARK(BM_SaveOf100MBAgainstCp)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- The look before a reading -----------------------------------------------------------------

// What every reading of a sound does before it reads it: the look for a killed save's journal in
// each of the site's folders from the drive's down to the sound's own (here three folders below
// the drive), in the user's own folder, and for the copies killed saves left in the sound's
// folder (a folder of `range(0)` other sounds), read at the first look and again only once it has
// changed. Outside a request: a request reads the folder once for all its readings.
void BM_LookBeforeAReading(benchmark::State& state) {
    QTemporaryDir drive;
    const QByteArray previous = qgetenv("TARVIK_DRIVE_D");
    qputenv("TARVIK_DRIVE_D", QFile::encodeName(drive.path()));
    const QString folder = drive.path() + u"/Sons/Emissions/2024"_s;
    QDir().mkpath(folder);
    // The look opens the sound but reads none of its bytes: any file will do.
    const QString sound = folder + u"/son.mp3"_s;
    QFile file(sound);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(4096, '\0'));
    file.close();
    for (int i = 0; i < state.range(0); ++i) {
        QFile other(folder + u"/autre %1.mp3"_s.arg(i, 5, 10, QChar(u'0')));
        other.open(QIODevice::WriteOnly);
    }
    // A folder of sounds changed an hour ago, as most are when they are read.
    const qint64 hourAgo = QDateTime::currentSecsSinceEpoch() - 3600;
    const timeval times[2] = {{hourAgo, 0}, {hourAgo, 0}};
    ::utimes(QFile::encodeName(folder).constData(), times);
    // The first look reads the folder, the next ones only while it changes.
    QElapsedTimer first;
    first.start();
    benchmark::DoNotOptimize(platform::tags::settleInterruptedChange(sound));
    state.counters["first_look_us"] = static_cast<double>(first.nsecsElapsed()) / 1000.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::tags::settleInterruptedChange(sound));
    }
    qputenv("TARVIK_DRIVE_D", previous);
}
BENCHMARK(BM_LookBeforeAReading)
    ->Arg(0)
    ->Arg(2000)
    ->Arg(50000)
    ->ArgName("other_sounds_in_the_folder")
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

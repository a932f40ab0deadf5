#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "common/lib_main_ini.h"
#include "platform/win/profile.h"

using namespace Qt::StringLiterals;

namespace {

// A settings file of 500 lines: 25 sections of 19 keys.
struct SettingsFile {
    SettingsFile() {
        qputenv("TARVIK_DRIVE_C", dir.path().toUtf8());
        QByteArray bytes;
        for (int s = 0; s < 25; ++s) {
            bytes += "[Section" + QByteArray::number(s) + "]\r\n";
            for (int k = 0; k < 19; ++k) {
                bytes += "Cle" + QByteArray::number(k) + "=Valeur de la cle " +
                         QByteArray::number(s * 100 + k) + "\r\n";
            }
        }
        QFile f(dir.path() + u"/TK7_Feedmill.Ini"_s);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // A file written earlier, as the settings file usually is at start-up: past the two seconds
    // in which a file's times are too coarse to trust.
    static void age() { QThread::msleep(2100); }
    QTemporaryDir dir;
};

void readThousandKeys(benchmark::State& state, bool aged) {
    SettingsFile file;
    if (aged) {
        file.age();
    }
    const QString path = u"C:\\TK7_Feedmill.Ini"_s;
    QStringList sections;
    QStringList keys;
    for (int i = 0; i < 1000; ++i) {
        // Reads spread over the file, some missing.
        sections << u"Section%1"_s.arg((i * 7) % 27);
        keys << u"CLE%1"_s.arg((i * 13) % 21);
    }
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            benchmark::DoNotOptimize(Lib_Main::LectureIni(path, sections[i], keys[i], u"defaut"_s));
        }
    }
}

void BM_LectureIni1000KeysOf500Lines(benchmark::State& state) {
    readThousandKeys(state, true);
}
BENCHMARK(BM_LectureIni1000KeysOf500Lines)->Unit(benchmark::kMillisecond);

// Just written (within two seconds): every read checks the bytes again.
void BM_LectureIni1000KeysOfAFreshFile(benchmark::State& state) {
    readThousandKeys(state, false);
}
BENCHMARK(BM_LectureIni1000KeysOfAFreshFile)->Unit(benchmark::kMillisecond);

// The options window's save: one key written at a time into the same file.
void BM_EcritureIni100Keys(benchmark::State& state) {
    SettingsFile file;
    const QString path = u"C:\\TK7_Feedmill.Ini"_s;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < 100; ++i) {
            benchmark::DoNotOptimize(Lib_Main::EcritureIni(path, u"Section%1"_s.arg(i % 25),
                                                           u"Cle%1"_s.arg(i % 19),
                                                           u"Valeur %1"_s.arg(round)));
        }
    }
}
BENCHMARK(BM_EcritureIni100Keys)->Unit(benchmark::kMillisecond);

// A file of 2 MB whose lines hold no "=" (a damaged or foreign file in a settings folder):
// parsing stays linear in the file's size.
void BM_Parse2MBOfLinesWithoutEquals(benchmark::State& state) {
    QByteArray bytes = "[Section]\r\n";
    for (int i = 0; bytes.size() < 2 * 1024 * 1024; ++i) {
        bytes += "Ligne sans signe egal numero " + QByteArray::number(i) + "\r\n";
    }
    for (auto _ : state) {
        platform::win::profile::IniDocument document(bytes);
        benchmark::DoNotOptimize(document.hasSection(u"Section"_s));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Parse2MBOfLinesWithoutEquals)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

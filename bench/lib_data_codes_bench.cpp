/*
 * Times DetermineNouveauCode on a file that already holds 10,000 consecutive codes. Each run
 * builds the file in its own temporary folder, outside the timed loop, then asks for the next code
 * again and again. The search adds no record, so the answer has to be the same in each pass.
 */
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_codes.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

namespace {

constexpr int kEpisodes = 10000;
constexpr int16_t kFile = 44;

// An episodes file of 10,000 records in a temporary drive, opened as the start-up does.
bool prepareEpisodes(const QTemporaryDir& dir) {
    if (!bench::createAndOpenFile(dir, kFile,
                                  {.Fichier = u"VEDI044"_s,
                                   .Dossier = u"O"_s,
                                   .Lng_Enregistrement = u"4000"_s,
                                   .Lng_Page = u"4096"_s,
                                   .Nb_Cle = u"1"_s,
                                   .Cle = {u"POS:0001 LNG:0008 FLG:0002"_s}})) {
        return false;
    }

    QString noKey;
    // The inserts share one transaction, closed after the last of them.
    btr::BTRieve(0, op::BeginTransaction, noKey, 0, kFile, 1, QString());
    QByteArray& image = btr::recordImage(kFile);
    for (int i = 1; i <= kEpisodes; ++i) {
        image.fill(' ');
        btr::PbSBtrCle = u"ART%1"_s.arg(i, 5, 10, QChar(u'0'));
        // The key fills the first 8 bytes, as in ART00001. Replacing 8 bytes with 8 keeps the
        // record's length unchanged.
        image.replace(0, 8, platform::win::toAnsi(btr::PbSBtrCle));
        btr::BTRieve(0, op::Insert, btr::PbSBtrCle, 0, kFile, 1, QString());
        if (btr::PbIBtrStatus != 0) {
            return false;
        }
    }
    btr::BTRieve(0, op::EndTransaction, noKey, 0, kFile, 1, QString());
    return btr::PbIBtrStatus == 0;
}

void BM_DetermineNouveauCode(benchmark::State& state) {
    QTemporaryDir dir;
    // Set before the file is prepared, so that a box raised during the preparation cannot wait for
    // a user either.
    platform::win::setMsgBoxAnswerer(
        [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbIgnore; });
    if (!dir.isValid() || !prepareEpisodes(dir)) {
        state.SkipWithError("the episodes file could not be prepared");
        return;
    }
    for (auto _ : state) {
        const QString code =
            btr::DetermineNouveauCode(0, 1, u"ART"_s, u"00001"_s, u"ZZZZZ"_s, kFile);
        // The last record is ART10000, so the next number is 10001, returned without the prefix.
        // Another result stops the run instead of timing a wrong search.
        if (code != u"10001"_s) {
            state.SkipWithError("unexpected code");
            return;
        }
        benchmark::DoNotOptimize(code);
    }
}
BENCHMARK(BM_DetermineNouveauCode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

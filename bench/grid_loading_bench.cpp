/*
 * Measures how long the episode and show grids take to fill from engine files, and times two parts
 * of the episode fill alone. main hands the demo site a setup step that inserts the records and
 * only then starts counting engine calls. Two benchmarks drive TransfertFile2Grid as a whole; the
 * others time just the engine reads and just the title sort. Records pass through one global
 * buffer per file, so a value has to be copied out before the next read of that file.
 */
#include <QCollator>
#include <algorithm>
#include <numeric>

#include <benchmark/benchmark.h>

#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "demo_site_program.h"
#include "engine_calls.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/fp_spread.h"
#include "records/frm_detail_donnees.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

// Loading the grids on a started program: 10,000 episodes of one show (half linked to 1,000
// tracks) and 1,000 shows with image records, on real engine files.
namespace {

const QString kShow = u"POD09999"_s;
using bench::engineCalls;

// Runs one engine operation and returns its status, which the callers here discard. The key
// travels in the global PbSBtrCle, overwritten at each call. Inserts leave it at 100 blanks,
// because the engine takes their keys from the record.
int16_t call(int16_t operation, int16_t file, const QString& key = QString(100, u' ')) {
    db::PbSBtrCle = key;
    db::BTRieve(0, operation, db::PbSBtrCle, 0, file, 1, u"Bench:Remplir"_s);
    return db::PbIBtrStatus;
}

void fillDatabase() {
    for (int i = 1; i <= 1000; ++i) {
        db::RecordBuffer& t = db::PbTBtrBuf022;
        // The buffer is reused, so it is blanked first; otherwise a field not set below would keep
        // the previous record's value.
        t.image().fill(' ');
        t.setText(db::TBtrBuf022::Code, u"T%1"_s.arg(i, 7, 10, QChar(u'0')));
        t.setText(db::TBtrBuf022::Titre, u"Titre du morceau %1"_s.arg(i));
        static_cast<void>(call(op::Insert, 22));
    }
    using A = db::TBtrBuf044;
    for (int i = 1; i <= 10000; ++i) {
        db::RecordBuffer& b = db::PbTBtrBuf044;
        b.image().fill(' ');
        for (const db::Field& f : {A::IdxType, A::BitRate, A::LienPermanent}) {
            b.setInteger(f, 1);
        }
        b.setLong(A::FrequenceSon, 44100);
        b.setLong(A::TailleFichierSon, 123456);
        b.setText(A::Id, u"B%1"_s.arg(i, 7, 10, QChar(u'0')));
        b.setText(A::IdEmission, kShow);
        b.setText(A::Ordre, u"%1"_s.arg(i, 5, 10, QChar(u'0')));
        // Odd episodes keep a blank track code. The remainder plus one stays within 1 to 1000, so
        // the track exists: episode 2 gets T0000003 and episode 1000 gets T0000001.
        if (i % 2 == 0) {
            b.setText(A::IdMorceau, u"T%1"_s.arg(i % 1000 + 1, 7, 10, QChar(u'0')));
        }
        // 7919 shares no factor with 10000, so each number from 0 to 9999 comes up once, out of
        // order: 7919 for episode 1, 5838 for episode 2.
        b.setText(A::Libelle, u"Épisode %1 de l'été"_s.arg((i * 7919) % 10000));
        b.setText(A::Description, u"Une description d'épisode assez longue, n° %1."_s.arg(i));
        static_cast<void>(call(op::Insert, 44));
    }
    using S = db::TBtrBuf043;
    using I = db::TBtrBuf045;
    for (int i = 1; i <= 1000; ++i) {
        const QString code = u"E%1"_s.arg(i, 7, 10, QChar(u'0'));
        db::RecordBuffer& s = db::PbTBtrBuf043;
        s.image().fill(' ');
        for (const db::Field& f : {S::FTPCnx, S::IdxLangue, S::IdxEncodage}) {
            s.setInteger(f, 1);
        }
        s.setText(S::Id, code);
        // The same scrambling over 1000 labels: show 1 becomes 389, show 3 becomes 1167 % 1000 =
        // 167.
        s.setText(S::Libelle, u"Émission %1"_s.arg((i * 389) % 1000));
        static_cast<void>(call(op::Insert, 43));
        db::RecordBuffer& im = db::PbTBtrBuf045;
        im.image().fill(' ');
        for (const db::Field& f : {I::TypeDimension, I::Verrouillage, I::SliderV, I::SliderH}) {
            im.setInteger(f, 100);
        }
        im.setLong(I::Largeur, 144);
        im.setLong(I::Hauteur, 100);
        // The image record carries its show's code, which ties the two together.
        im.setText(I::IdEmission, code);
        im.setText(I::Titre, u"Image %1"_s.arg(i));
        static_cast<void>(call(op::Insert, 45));
    }
}

void BM_EpisodeGrid10000(benchmark::State& state) {
    int64_t calls = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter reports the calls of the last pass and not a sum that
        // grows with the number of passes.
        engineCalls = 0;
        FrmDetailDonnees::instance()->TransfertFile2Grid(1, 0, kShow, QString());
        calls = engineCalls;
    }
    state.counters["rows"] = mainwindow::mainWindow<Frm_MainPages>().fpSpreadArticle->rowCount();
    state.counters["engine_calls"] = static_cast<double>(calls);
}

void BM_ShowGrid1000WithImages(benchmark::State& state) {
    int64_t calls = 0;
    for (auto _ : state) {
        engineCalls = 0;
        FrmDetailDonnees::instance()->TransfertFile2Grid(0, 0, QString(), QString());
        calls = engineCalls;
    }
    state.counters["rows"] = mainwindow::mainWindow<Frm_MainPages>().fpSpreadEmission->rowCount();
    state.counters["engine_calls"] = static_cast<double>(calls);
}

// The engine's part of the episode fill: the range scan, the read again of each record and the
// linked tracks' reads, without a grid.
void BM_EpisodeEngineReadsOnly(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<QString> codes;
        const db::KeyRangeScan scan{.noZone = 0,
                                    .fileNo = 44,
                                    .keyNo = 1,
                                    .noStation = 1,
                                    .source = u"Bench:Lire"_s,
                                    .range = db::prefixRange(kShow, 21)};
        // The scan only collects the codes. The records are read again afterwards, since those
        // reads fill the same buffer that the scan uses.
        db::scanKeyRange(scan, [&](int16_t, const QString&) {
            codes.push_back(db::PbTBtrBuf044.text(db::TBtrBuf044::Id));
            return db::ScanStep::Next;
        });
        for (const QString& code : codes) {
            static_cast<void>(call(op::GetEqual, 44, code));
            const QString trackId = db::PbTBtrBuf044.text(db::TBtrBuf044::IdMorceau);
            // Odd episodes have no track, so the second read happens for half of the codes.
            if (!trackId.trimmed().isEmpty()) {
                static_cast<void>(call(op::GetEqual, 22, trackId));
            }
        }
        benchmark::DoNotOptimize(codes.size());
    }
}

// The sort of 10,000 entries by title (French, without regard to case), as the fill sorts them.
void BM_SortTenThousandTitles(benchmark::State& state) {
    std::vector<QString> titles;
    for (int i = 1; i <= 10000; ++i) {
        // The titles match those of fillDatabase, padded with blanks to 60 characters.
        titles.push_back(u"Épisode %1 de l'été"_s.arg((i * 7919) % 10000).leftJustified(60));
    }
    for (auto _ : state) {
        // Built inside the loop, so the cost of the collator and of the keys is part of the time.
        QCollator collator(QLocale(QLocale::French, QLocale::France));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        for (const QString& t : titles) {
            // One key per title is computed up front, and the sort then compares ready keys
            // instead of collating two strings at each comparison.
            keys.push_back(collator.sortKey(t));
        }
        std::vector<size_t> order(keys.size());
        std::iota(order.begin(), order.end(), size_t{0});
        // Sorts indices and leaves the titles in place; entries with equal keys stay in insertion
        // order.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
        benchmark::DoNotOptimize(order.data());
    }
}

} // namespace

// At least two seconds of measuring gives these slow fills more passes to average.
BENCHMARK(BM_EpisodeGrid10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EpisodeEngineReadsOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SortTenThousandTitles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowGrid1000WithImages)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    const int code = bench::runOnDemoSite(argc, argv, [] {
        fillDatabase();
        bench::countEngineCalls();
    });
    platform::btrieve::setEngineForTests({});
    return code;
}

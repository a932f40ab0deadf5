#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "demo_site_program.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "raw_sqlite.h"
#include "records/frm_detail_donnees.h"
#include "records/grid_fill.h"
#include "station_base.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

// On a started program and a station's base of 1,000 shows of 50 episodes, beside a show of 500:
// the show grid's load; a click on the show of 500 episodes (the show page filled, the episode
// grid reloaded and its first episode shown with the sound panel's default); and the read of that
// show's 500 episodes, as the grid reads them and by one raw SQLite cursor.
namespace {

const QString kShow = u"POD09998"_s;
int32_t s_row = 0;

void insert(int16_t file) {
    db::PbSBtrCle = QString(100, u' ');
    db::BTRieve(0, op::Insert, db::PbSBtrCle, 0, file, 1, u"Bench:Remplir"_s);
}

void fillDatabase() {
    using A = db::TBtrBuf044;
    static_cast<void>(bench::layerCall(op::BeginTransaction, 44));
    for (int i = 1; i <= 500; ++i) {
        db::RecordBuffer& b = db::PbTBtrBuf044;
        b.image().fill(' ');
        for (const db::Field& f : {A::IdxType, A::BitRate, A::LienPermanent}) {
            b.setInteger(f, 1);
        }
        b.setText(A::Id, u"C%1"_s.arg(i, 7, 10, QChar(u'0')));
        b.setText(A::IdEmission, kShow);
        b.setText(A::Ordre, u"%1"_s.arg(i, 5, 10, QChar(u'0')));
        b.setText(A::Libelle, u"Épisode %1 de l'hiver"_s.arg((i * 7919) % 500));
        b.setText(A::Description, u"Une description d'épisode, n° %1."_s.arg(i));
        b.setText(A::DateAPublier, u"20261201"_s);
        b.setText(A::HeureAPublier, u"083000"_s);
        insert(44);
    }
    static_cast<void>(bench::layerCall(op::EndTransaction, 44));
    using S = db::TBtrBuf043;
    db::RecordBuffer& s = db::PbTBtrBuf043;
    s.image().fill(' ');
    for (const db::Field& f : {S::FTPCnx, S::IdxLangue, S::IdxEncodage}) {
        s.setInteger(f, 1);
    }
    s.setText(S::Id, kShow);
    s.setText(S::Libelle, u"Une émission de cinq cents épisodes"_s);
    insert(43);
}

void BM_ShowGridLoad(benchmark::State& state) {
    for (auto _ : state) {
        FrmDetailDonnees::instance()->TransfertFile2Grid(0, 0, QString(), QString());
    }
    state.counters["shows"] = Frm_Main::instance()->fpSpreadEmission->rowCount();
}

void BM_ShowClickWith500Episodes(benchmark::State& state) {
    Frm_Main* main = Frm_Main::instance();
    if (s_row == 0) {
        state.SkipWithError("the show of 500 episodes is not in the grid");
        return;
    }
    for (auto _ : state) {
        main->AfficherDetailDonnees(0, s_row, u"Bench"_s);
    }
    state.counters["episodes"] = main->fpSpreadArticle->rowCount();
    if (main->TexteArticle[3]->Text().trimmed() != kShow) {
        state.SkipWithError("the episode page does not follow the show");
    }
}

// The episode grid's reload alone, the share of the click spent there.
void BM_EpisodeGridReload500(benchmark::State& state) {
    for (auto _ : state) {
        FrmDetailDonnees::instance()->TransfertFile2Grid(1, 0, kShow, QString());
    }
    state.counters["episodes"] = Frm_Main::instance()->fpSpreadArticle->rowCount();
}

// The episodes of the benchmark's show on their key 1, as the grid selects them.
db::KeyRangeScan showEpisodesScan() {
    const auto selection = records::fillSelection(1, kShow, QString());
    return {.noZone = 0,
            .fileNo = 44,
            .keyNo = 1,
            .noStation = 1,
            .source = u"Bench:Lire"_s,
            .range = selection->range};
}

// The scan of the show's key range on the episodes' key 1, then a get equal per record: how the
// grid read its records before.
void BM_Read500EpisodesScanThenGetEqual(benchmark::State& state) {
    const db::KeyRangeScan scan = showEpisodesScan();
    std::vector<QString> codes;
    for (auto _ : state) {
        codes.clear();
        db::scanKeyRange(scan, [&](int16_t, const QString&) {
            codes.push_back(db::PbTBtrBuf044.text(db::TBtrBuf044::Id));
            return db::ScanStep::Next;
        });
        for (const QString& code : codes) {
            benchmark::DoNotOptimize(db::getEqualKey0(0, 1, 44, code, u"Bench:Lire"_s));
        }
    }
    state.counters["episodes"] = static_cast<double>(codes.size());
}

// The same records in one read of the range, each record kept: how the grid reads them.
void BM_Read500EpisodesOneRangeRead(benchmark::State& state) {
    const db::KeyRangeScan scan = showEpisodesScan();
    std::vector<QByteArray> images;
    for (auto _ : state) {
        images.clear();
        db::readKeyRange(scan, [&](int16_t, const QString&) {
            images.push_back(db::PbTBtrBuf044.image());
            images.back().detach();
            return db::ScanStep::Next;
        });
    }
    state.counters["episodes"] = static_cast<double>(images.size());
}

// One raw SQLite cursor over the same key range of the same file, each record kept as the grid
// keeps it.
void BM_Read500EpisodesRawCursor(benchmark::State& state) {
    const QString path = bench::stationFilePath(44);
    if (path.isEmpty()) {
        state.SkipWithError("no episodes file");
        return;
    }
    benchraw::Sqlite raw(path);
    sqlite3_stmt* range = raw.prepare(
        "SELECT id, version, k1, data FROM records WHERE k1 >= ?1 AND k1 <= ?2 ORDER BY k1, id");
    const QByteArray code = kShow.toLatin1();
    const QByteArray low = code + QByteArray(13, '\0');
    const QByteArray high = code + QByteArray(13, '\xff');
    std::vector<QByteArray> images;
    for (auto _ : state) {
        sqlite3_bind_blob(range, 1, low.constData(), static_cast<int>(low.size()), SQLITE_STATIC);
        sqlite3_bind_blob(range, 2, high.constData(), static_cast<int>(high.size()), SQLITE_STATIC);
        images.clear();
        while (sqlite3_step(range) == SQLITE_ROW) {
            images.emplace_back(benchraw::kRecordLength, Qt::Uninitialized);
            benchraw::copyRecord(images.back(), sqlite3_column_blob(range, 3),
                                 sqlite3_column_bytes(range, 3));
        }
        sqlite3_reset(range);
    }
    sqlite3_finalize(range);
    state.counters["episodes"] = static_cast<double>(images.size());
}

} // namespace

BENCHMARK(BM_ShowGridLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Read500EpisodesScanThenGetEqual)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Read500EpisodesOneRangeRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Read500EpisodesRawCursor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ShowClickWith500Episodes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EpisodeGridReload500)->Unit(benchmark::kMillisecond)->MinTime(2.0);

namespace {

// Adds the show of 500 episodes and finds its row in the show grid (0 when it is not there).
void prepare() {
    if (!bench::fillStationBase()) {
        std::fprintf(stderr, "the station's base could not be written\n");
        return;
    }
    fillDatabase();
    FrmDetailDonnees::instance()->TransfertFile2Grid(0, 0, QString(), QString());
    const platform::controls::FpSpread* shows = Frm_Main::instance()->fpSpreadEmission;
    for (int32_t row = 1; row <= shows->rowCount(); ++row) {
        if (shows->cellText(1, row).trimmed() == kShow) {
            s_row = row;
        }
    }
    if (s_row == 0) {
        std::fprintf(stderr, "the show of 500 episodes is not in the grid\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    const int code = bench::runOnDemoSite(argc, argv, prepare);
    platform::btrieve::setEngineForTests({});
    return s_row == 0 ? 1 : code;
}

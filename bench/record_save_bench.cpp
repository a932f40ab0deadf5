#include <cstdio>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "demo_site_program.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "raw_sqlite.h"
#include "records/frm_detail_donnees.h"
#include "station_base.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

// The saves of the record pages on a started program and a station's base of 1,000 shows of 50
// episodes, every write durable (the engine's files sync each commit): an existing show with its
// image record, a new episode; and the delete of a show of 500 episodes, beside the raw SQLite
// delete of the same 500 episodes in one transaction.
namespace {

const QString kDeleted = u"POD09990"_s;
bool s_ready = false;

void insert(int16_t file) {
    db::PbSBtrCle = QString(100, u' ');
    db::BTRieve(0, op::Insert, db::PbSBtrCle, 0, file, 1, u"Bench:Remplir"_s);
}

// The 500 episodes of the show to delete, in one transaction.
void addEpisodesOf500() {
    static_cast<void>(bench::layerCall(op::BeginTransaction, 44));
    using A = db::TBtrBuf044;
    for (int i = 1; i <= 500; ++i) {
        db::RecordBuffer& b = db::PbTBtrBuf044;
        b.image().fill(' ');
        b.setText(A::Id, u"D%1"_s.arg(i, 7, 10, QChar(u'0')));
        b.setText(A::IdEmission, kDeleted);
        b.setText(A::Ordre, u"%1"_s.arg(i, 5, 10, QChar(u'0')));
        b.setText(A::Libelle, u"Épisode %1"_s.arg(i));
        insert(44);
    }
    static_cast<void>(bench::layerCall(op::EndTransaction, 44));
}

// The show to delete, its image record and its 500 episodes.
void addShowOf500() {
    using S = db::TBtrBuf043;
    db::RecordBuffer& s = db::PbTBtrBuf043;
    s.image().fill(' ');
    for (const db::Field& f : {S::FTPCnx, S::IdxLangue, S::IdxEncodage}) {
        s.setInteger(f, 1);
    }
    s.setText(S::Id, kDeleted);
    s.setText(S::Libelle, u"Émission à supprimer"_s);
    insert(43);
    db::PbTBtrBuf045.clear();
    db::PbTBtrBuf045.setText(db::TBtrBuf045::IdEmission, kDeleted);
    insert(45);
    addEpisodesOf500();
}

bool episodesLeft() {
    db::PbSBtrCle = kDeleted + QString(21, QChar(0));
    db::BTRieve(0, op::GetGreaterOrEqual, db::PbSBtrCle, 1, 44, 1, u"Bench:Controle"_s);
    return db::PbIBtrStatus == 0 && db::PbSBtrCle.startsWith(kDeleted);
}

bool save(int16_t idx) {
    Frm_Main* main = Frm_Main::instance();
    QString code = (idx == 0 ? main->TexteEmission[0] : main->TexteArticle[0])->Text();
    return FrmDetailDonnees::instance()->MenuSave(0, idx, code);
}

void BM_SaveExistingShowWithImage(benchmark::State& state) {
    Frm_Main* main = Frm_Main::instance();
    main->AfficherDetailDonnees(0, 1, u"Bench"_s);
    int n = 0;
    for (auto _ : state) {
        main->TexteEmission[1]->setText(u"Titre %1"_s.arg(++n));
        main->TexteEmission[15]->setText(u"Image %1"_s.arg(n));
        if (!save(0)) {
            state.SkipWithError("the show was not saved");
            return;
        }
    }
}

void BM_SaveNewEpisode(benchmark::State& state) {
    Frm_Main* main = Frm_Main::instance();
    main->AfficherDetailDonnees(0, 1, u"Bench"_s);
    for (auto _ : state) {
        // A page without code nor order: a new code, the next order number, an insert.
        main->TexteArticle[0]->setText(QString());
        main->TexteArticle[4]->setText(QString());
        main->TexteArticle[1]->setText(u"Nouvel épisode"_s);
        if (!save(1)) {
            state.SkipWithError("the episode was not saved");
            return;
        }
    }
    state.counters["episodes"] = main->fpSpreadArticle->rowCount();
}

void BM_DeleteShowOf500Episodes(benchmark::State& state) {
    Frm_Main* main = Frm_Main::instance();
    platform::win::setMsgBoxAnswerer(
        [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbYes; });
    for (auto _ : state) {
        state.PauseTiming();
        addShowOf500();
        main->TexteEmission[0]->setText(kDeleted);
        state.ResumeTiming();
        FrmDetailDonnees::instance()->MenuDelete(0);
    }
    if (episodesLeft()) {
        state.SkipWithError("episodes are left");
    }
    platform::win::setMsgBoxAnswerer(
        [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbIgnore; });
}

// The same 500 episodes deleted by one raw SQLite statement in one transaction of the same file.
void BM_RawDeleteOf500Episodes(benchmark::State& state) {
    const QString path = bench::stationFilePath(44);
    if (path.isEmpty()) {
        state.SkipWithError("no episodes file");
        return;
    }
    benchraw::Sqlite raw(path);
    sqlite3_busy_timeout(raw.db, 1000);
    sqlite3_stmt* erase = raw.prepare("DELETE FROM records WHERE k1 >= ?1 AND k1 <= ?2");
    const QByteArray code = kDeleted.toLatin1();
    const QByteArray low = code + QByteArray(13, '\0');
    const QByteArray high = code + QByteArray(13, '\xff');
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        addEpisodesOf500();
        state.ResumeTiming();
        sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_blob(erase, 1, low.constData(), static_cast<int>(low.size()), SQLITE_STATIC);
        sqlite3_bind_blob(erase, 2, high.constData(), static_cast<int>(high.size()), SQLITE_STATIC);
        if (sqlite3_step(erase) != SQLITE_DONE) {
            state.SkipWithError("the raw delete failed");
        }
        deleted = sqlite3_changes(raw.db);
        sqlite3_reset(erase);
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(erase);
    state.counters["episodes"] = deleted;
    if (episodesLeft()) {
        state.SkipWithError("episodes are left");
    }
}

} // namespace

BENCHMARK(BM_RawDeleteOf500Episodes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveExistingShowWithImage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveNewEpisode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DeleteShowOf500Episodes)->Unit(benchmark::kMillisecond)->Iterations(5);

namespace {

// The first show of the demo site gets its image record, so that every later save updates it.
void prepare() {
    if (!bench::fillStationBase()) {
        std::fprintf(stderr, "the station's base could not be written\n");
        return;
    }
    Frm_Main* main = Frm_Main::instance();
    s_ready = main->fpSpreadEmission->rowCount() > 0;
    if (!s_ready) {
        std::fprintf(stderr, "the demo site has no show\n");
        return;
    }
    main->AfficherDetailDonnees(0, 1, u"Bench"_s);
    s_ready = save(0);
}

} // namespace

int main(int argc, char** argv) {
    const int code = bench::runOnDemoSite(argc, argv, prepare);
    return s_ready ? code : 1;
}

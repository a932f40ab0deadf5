#include <cstdio>

#include <benchmark/benchmark.h>

#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "demo_site_program.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "records/frm_detail_donnees.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

// A click on a show of 500 episodes on a started program: the show page filled, the episode
// grid reloaded and its first episode shown with the sound panel's default.
namespace {

const QString kShow = u"POD09998"_s;
int32_t s_row = 0;

void insert(int16_t fichier) {
    db::PbSBtrCle = QString(100, u' ');
    db::BTRieve(0, op::Insert, db::PbSBtrCle, 0, fichier, 1, u"Bench:Remplir"_s);
}

void fillDatabase() {
    using A = db::TBtrBuf044;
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

} // namespace

BENCHMARK(BM_ShowClickWith500Episodes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EpisodeGridReload500)->Unit(benchmark::kMillisecond)->MinTime(2.0);

namespace {

// Adds the show of 500 episodes and finds its row in the show grid (0 when it is not there).
void prepare() {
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

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "engine_calls.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

// The start-up read of the categories on a code table of 5,000 records, 500 of them categories
// and the others of types sorting before and after them.
namespace {

constexpr int16_t kCodes = 21;
constexpr int kRecords = 5000;
constexpr int kCategories = 500;
using bench::engineCalls;

// The code table as the catalogue describes it (key 1: type, then the label's first ten
// characters without regard to case), created in a temporary drive and opened for base 0.
bool prepareCodeTable(const QTemporaryDir& dir) {
    if (!bench::createAndOpenFile(
            dir, kCodes,
            {.Fichier = u"VEDI021"_s,
             .Dossier = u"O"_s,
             .Lng_Enregistrement = u"980"_s,
             .Lng_Page = u"1024"_s,
             .Nb_Cle = u"2"_s,
             .Cle = {u"POS:0001 LNG:0010 FLG:0002"_s, u"POS:0001 LNG:0005 FLG:1043"_s,
                     u"POS:0011 LNG:0010 FLG:1027"_s}})) {
        return false;
    }

    QString noKey;
    db::BTRieve(0, op::BeginTransaction, noKey, 0, kCodes, 1, QString());
    db::TBtrBuf021& b = db::PbTBtrBuf021;
    for (int i = 0; i < kRecords; ++i) {
        // Every tenth record is a category; the others go half before, half after them.
        const QString type = i % 10 == 0 ? u"CATEG"_s : (i % 2 == 0 ? u"CAMPA"_s : u"VOIX "_s);
        b.image().fill(' ');
        b.setText(db::TBtrBuf021::Type, type);
        b.setText(db::TBtrBuf021::Code, u"%1"_s.arg(i, 5, 10, QChar(u'0')));
        b.setText(db::TBtrBuf021::Libelle,
                  u"%1 libellé"_s.arg((i * 7919) % kRecords, 4, 10, QChar(u'0')));
        QString data(940, u' ');
        data[621] = i % 20 == 0 ? u'O' : u'N';
        b.setText(db::TBtrBuf021::Donnees, data);
        QString key(100, u' ');
        db::BTRieve(0, op::Insert, key, 0, kCodes, 1, QString());
        if (db::PbIBtrStatus != 0) {
            return false;
        }
    }
    db::BTRieve(0, op::EndTransaction, noKey, 0, kCodes, 1, QString());
    return db::PbIBtrStatus == 0;
}

void BM_InitGeneralCategories(benchmark::State& state) {
    QTemporaryDir dir;
    if (!dir.isValid() || !prepareCodeTable(dir)) {
        state.SkipWithError("the code table could not be prepared");
        return;
    }
    Frm_Main* main = Frm_Main::instance();
    bench::countEngineCalls();
    int64_t calls = 0;
    for (auto _ : state) {
        engineCalls = 0;
        main->InitGeneralCategories(0);
        calls = engineCalls;
    }
    platform::btrieve::setEngineForTests({});
    if (main->ListeCategorie[0].size() != kCategories) {
        state.SkipWithError("not every category was read");
    }
    state.counters["categories"] = static_cast<double>(main->ListeCategorie[0].size());
    state.counters["inactive"] = static_cast<double>(main->ListeCategorieInactive[0].size());
    state.counters["engine_calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_InitGeneralCategories)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // No box may wait for a user here.
    platform::win::setMsgBoxAnswerer(
        [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbIgnore; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

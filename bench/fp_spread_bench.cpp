/*
 * Times two bulk operations on a spreadsheet control: filling it cell by cell and sorting it. The
 * fill builds a new grid in each iteration, while the sort keeps one grid and refills it before
 * each timed call. Cells are reached in two ways: the fill moves a current row and column and then
 * writes the text, the sort's setup passes column and row with the text. Rows and columns count
 * from 1, so the loops run up to and including the last index.
 */
#include <QApplication>
#include <QRandomGenerator>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "platform/controls/fp_spread.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;

namespace {

// The episode grid's fill: rows appended one at a time (row count up by one, a blank row
// inserted at the new last row) and every cell written, repainting suspended.
void BM_FillTenThousandRowsOfThirtyFourColumns(benchmark::State& state) {
    QStringList texts;
    for (int c = 1; c <= 34; ++c) {
        texts << u"Cellule %1 d'un épisode"_s.arg(c);
    }
    for (auto _ : state) {
        FpSpread grid;
        grid.resize(800, 200);
        grid.show();
        grid.setColumnCount(34);
        grid.setRedraw(false);
        grid.setRowCount(0);
        for (int32_t r = 1; r <= 10000; ++r) {
            grid.setRowCount(grid.rowCount() + 1);
            grid.insertRows(grid.rowCount(), 1);
            grid.setRow(grid.rowCount());
            for (int32_t c = 1; c <= 34; ++c) {
                grid.setColumn(c);
                // Columns count from 1 but the list from 0: column 34 takes texts[33].
                grid.setText(texts[c - 1]);
            }
        }
        grid.setRedraw(true);
        benchmark::DoNotOptimize(grid.rowCount());
        // Hiding is not timed, but the grid's destructor runs at the end of the loop body, after
        // the timer resumes, and is.
        state.PauseTiming();
        grid.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillTenThousandRowsOfThirtyFourColumns)->Unit(benchmark::kMillisecond);

// The track picker's sort: 20,000 titles in random order on column 1, in French order.
void BM_SortTwentyThousandRowsOnColumnOne(benchmark::State& state) {
    const QStringList words = {u"été"_s,     u"Étoile"_s, u"zèbre"_s,  u"Œuvre"_s, u"alpha"_s,
                               u"Beta"_s,    u"ça"_s,     u"Noël"_s,   u"île"_s,   u"Ô"_s,
                               u"Chanson"_s, u"rêve"_s,   u"Garçon"_s, u"où"_s,    u"Paris"_s};
    FpSpread grid;
    grid.resize(800, 200);
    grid.show();
    grid.setColumnCount(3);
    grid.setRedraw(false);
    // The fixed seed gives the same titles on each run, and the index at the end of a title keeps
    // it distinct when its words repeat.
    QRandomGenerator random(17);
    QStringList titles;
    for (int i = 0; i < 20000; ++i) {
        titles << words[random.bounded(words.size())] + u' ' + words[random.bounded(words.size())] +
                      u' ' + QString::number(i);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration left the rows sorted, so they are emptied and rewritten in the
        // random order with the timer paused.
        grid.setRowCount(0);
        grid.setRowCount(20000);
        for (int32_t r = 1; r <= 20000; ++r) {
            grid.setCellText(1, r, titles[r - 1]);
            grid.setCellText(2, r, u"Version"_s);
            grid.setCellText(3, r, u"MOR%1"_s.arg(r, 5, 10, QChar(u'0')));
        }
        state.ResumeTiming();
        grid.sortRows(1, 1, 3, 20000, 1);
        benchmark::DoNotOptimize(grid.cellText(1, 1));
    }
    grid.setRedraw(true);
}
BENCHMARK(BM_SortTwentyThousandRowsOnColumnOne)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // A platform chosen by the caller is kept; the default has to be set before QApplication is
    // constructed, which reads it.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

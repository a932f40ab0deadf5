#include <QStringList>

#include <gtest/gtest.h>

#include "platform/controls/fp_spread.h"
#include "qt_print.h"
#include "records/lignes_grille.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;

namespace {

// A grid of three columns holding one row per code.
void fill(FpSpread& grid, const QStringList& codes) {
    grid.setColumnCount(3);
    grid.setRowCount(0);
    for (const QString& code : codes) {
        const int32_t row = records::addBlankRow(grid);
        grid.setCellText(1, row, code);
        grid.setCellText(2, row, u"titre "_s + code);
    }
}

TEST(LignesGrille, RowsByCode) {
    FpSpread grid;
    fill(grid, {u"POD00001"_s, u"POD00002"_s, u"POD00001 "_s});
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.row(), 3) << "the row appended last is the current one";
    EXPECT_EQ(records::rowOfCode(grid, u"POD00002"_s), 2);
    EXPECT_EQ(records::rowOfCode(grid, u"POD00001 "_s), 3) << "trailing blanks count";
    EXPECT_EQ(records::rowOfCode(grid, u"pod00001"_s), 0) << "so does case";
    EXPECT_EQ(records::cellsOfRow(grid, 2),
              (QStringList{u"POD00002"_s, u"titre POD00002"_s, QString()}));

    EXPECT_TRUE(records::removeRowOfCode(grid, u"POD00001"_s));
    EXPECT_FALSE(records::removeRowOfCode(grid, u"POD00009"_s));
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cellText(1, 1), u"POD00002"_s) << "the rows below move up";
}

TEST(LignesGrille, OnlyChangedCellsAreWritten) {
    FpSpread grid;
    fill(grid, {u"ART00001"_s});
    const QStringList before = records::cellsOfRow(grid, 1);
    // A cell of the grid that the list does not hold changes under it: only the differing cell
    // of the list is written, so that one stays.
    grid.setCellText(2, 1, u"changé ailleurs"_s);
    QStringList after = before;
    after[2] = u"20261214"_s;
    records::writeChangedCells(grid, 1, before, after);
    EXPECT_EQ(records::cellsOfRow(grid, 1),
              (QStringList{u"ART00001"_s, u"changé ailleurs"_s, u"20261214"_s}));
}

} // namespace

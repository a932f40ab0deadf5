/*
 * Adds, finds, removes and rewrites grid rows, counting rows and columns from 1, which leaves 0
 * free to mean that no row was found.
 */
#include "records/lignes_grille.h"

#include "platform/controls/fp_spread.h"

using platform::controls::FpSpread;

namespace records {

int32_t addBlankRow(FpSpread& grid) {
    const int32_t row = grid.rowCount() + 1;
    grid.setRowCount(row);
    grid.setRow(row);
    return row;
}

int32_t rowOfCode(const FpSpread& grid, const QString& code) {
    const int32_t rowTotal = grid.rowCount();
    for (int32_t row = 1; row <= rowTotal; ++row) {
        if (grid.cellText(1, row) == code) {
            return row;
        }
    }
    return 0;
}

void removeRow(FpSpread& grid, int32_t row) {
    grid.deleteRows(row, 1);
    // The count is lowered apart from the deletion, so the grid ends one row shorter and keeps no
    // spare row at its end.
    grid.setRowCount(grid.rowCount() - 1);
}

bool removeRowOfCode(FpSpread& grid, const QString& code) {
    const int32_t row = rowOfCode(grid, code);
    if (row == 0) {
        return false;
    }
    removeRow(grid, row);
    return true;
}

QStringList cellsOfRow(const FpSpread& grid, int32_t row) {
    QStringList cells;
    for (int32_t column = 1; column <= grid.columnCount(); ++column) {
        cells << grid.cellText(column, row);
    }
    return cells;
}

void writeChangedCells(FpSpread& grid, int32_t row, const QStringList& before,
                       const QStringList& after) {
    for (qsizetype i = 0; i < after.size(); ++i) {
        // The two lists are compared, not the grid itself. Cells beyond the end of `before` are
        // written regardless; those beyond the end of `after` are left alone.
        if (i >= before.size() || before.at(i) != after.at(i)) {
            grid.setCellText(static_cast<int32_t>(i + 1), row, after.at(i));
        }
    }
}

} // namespace records

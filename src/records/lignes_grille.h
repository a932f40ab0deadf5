#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform::controls {
class FpSpread;
}

// Rows of the show and episode grids as the save and the record commands use them.
namespace records {

// Adds a blank row after the last one; its number.
int32_t addBlankRow(platform::controls::FpSpread& grid);
// The first row whose column 1 holds exactly `code` (case and trailing blanks count); 0 when
// none does.
int32_t rowOfCode(const platform::controls::FpSpread& grid, const QString& code);
// Removes row `row`, the rows below moving up.
void removeRow(platform::controls::FpSpread& grid, int32_t row);
// Removes the first row whose column 1 holds exactly `code`, the rows below moving up; false
// when no row holds it.
bool removeRowOfCode(platform::controls::FpSpread& grid, const QString& code);
// The cell texts of row `row`, column 1 first.
QStringList cellsOfRow(const platform::controls::FpSpread& grid, int32_t row);
// Writes into row `row` the cells of `after` that differ from `before` (both column 1 first).
void writeChangedCells(platform::controls::FpSpread& grid, int32_t row, const QStringList& before,
                       const QStringList& after);

} // namespace records

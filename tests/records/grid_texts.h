#pragma once

// What a grid of the program shows, as its tests read it.
#include <QStringList>
#include <cstdint>

#include "platform/controls/fp_spread.h"

namespace recordstest {

// The texts of column `col` of a grid, row 1 first.
inline QStringList column(const platform::controls::FpSpread* grid, int32_t col) {
    QStringList texts;
    for (int32_t r = 1; r <= grid->rowCount(); ++r) {
        texts << grid->cellText(col, r);
    }
    return texts;
}

} // namespace recordstest

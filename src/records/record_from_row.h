#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

#include "common/date_vb.h"
#include "common/errors.h"

namespace Lib_Data_BTRieve {
class RecordBuffer;
}

// A grid row's cells back into the record of a show (file 43), an episode (44) or a show's image
// (45): the save's conversions, through the one set of grid_cells.h.
namespace records {

enum class RowRecord : uint8_t { Show, Episode, ShowImage };

struct RowIntoRecord {
    // The row's cells after the save prepared them (an episode's blank day is today's).
    QStringList cells;
    // One per column whose cell the field refused (a number too large, a flag that is no
    // flag), in column order; such a field keeps what it held.
    std::vector<common::Error> errors;
};

// Copies `cells` (column 1 first) into `record`. A column whose cell is the same as in `before`
// (the row as its page was filled) keeps the field the record holds; an empty `before` takes
// every column. An episode's creation stamp is set when it has none, and its modification stamp
// always, both from `now`.
[[nodiscard]] RowIntoRecord recordFromRow(RowRecord kind, QStringList cells,
                                          const QStringList& before,
                                          Lib_Data_BTRieve::RecordBuffer& record,
                                          const common::DateVb& now);

// The last column that recordFromRow reads for `kind`, where the grid's current column ends.
[[nodiscard]] int32_t lastColumnRead(RowRecord kind);

} // namespace records

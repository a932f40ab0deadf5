#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/date_vb.h"

// The values that the page controls and the grid cells give each other, both ways, without the
// controls: what a cell puts in a check box, a picker or the last-publication box, and what
// those controls give back as cells at the save.
namespace records {

// Cell to control.
// A check box is ticked by the cell "1" exactly.
[[nodiscard]] bool tickedByCell(const QString& cell);
// The number a cell begins with, to the nearest whole number (halves to even).
[[nodiscard]] int32_t numberOfCell(const QString& cell);
// The day of a "YYYYMMDD" cell; `now` for an empty cell.
[[nodiscard]] common::DateVb dayOfCell(const QString& cell, const common::DateVb& now);
// The day of `now` at the time of day of an "hhmmss" cell (see timeCellSeconds).
[[nodiscard]] common::DateVb timeOfDayOfCell(const QString& cell, const common::DateVb& now);

// The date and time pictures of the last-publication box (the regional settings' ones).
struct DateTimePictures {
    QString date;
    QString time;
};
// The last publication as one text: the day cell then the time cell in the pictures, joined by a
// blank; empty when the day cell is blank.
[[nodiscard]] QString lastPublicationText(const QString& dayCell, const QString& timeCell,
                                          const DateTimePictures& pictures);

// Control to cell.
// A check box's cell: "1" when ticked (value 1), "0" for unticked or greyed.
[[nodiscard]] QString cellOfCheckValue(int32_t value);
// A picker's day as "YYYYMMDD"; the day of `now` when the picker holds none.
[[nodiscard]] QString dayCellOf(const std::optional<QDateTime>& value, const common::DateVb& now);
// A picker's time of day as "hhmmss"; the time of `now` when the picker holds none.
[[nodiscard]] QString timeCellOf(const std::optional<QDateTime>& value, const common::DateVb& now);
// The last-publication box ("dd/MM/yyyy HH:MM:SS", the seconds or the whole time optional) as its
// day and time cells; nothing when the text is not such a date.
[[nodiscard]] std::optional<std::pair<QString, QString>> lastPublicationCells(const QString& text);

} // namespace records

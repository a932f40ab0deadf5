#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Data_BTRieve {
class RecordBuffer;
struct Field;
} // namespace Lib_Data_BTRieve

// The one set of conversions between record fields and the cell texts of the show and episode
// grids, both ways. A failed conversion raises the error in the caller's scope and leaves the
// field as it was.
namespace records {

// Field to cell.
// A text field trimmed of blanks; a field never written (all NUL bytes) reads as empty text.
[[nodiscard]] QString cellText(const Lib_Data_BTRieve::RecordBuffer& buffer,
                               const Lib_Data_BTRieve::Field& field);
// A text field as stored without the blanks that end it: what trimming the whole field's end
// blanks gives, decoded only up to its last other character.
[[nodiscard]] QString textWithoutEndBlanks(const Lib_Data_BTRieve::RecordBuffer& buffer,
                                           const Lib_Data_BTRieve::Field& field);
// A text field exactly as stored, all its width (codes, order numbers).
[[nodiscard]] QString cellTextAsStored(const Lib_Data_BTRieve::RecordBuffer& buffer,
                                       const Lib_Data_BTRieve::Field& field);
// An Integer or Long as decimal digits, without a leading blank.
[[nodiscard]] QString cellNumber(const Lib_Data_BTRieve::RecordBuffer& buffer,
                                 const Lib_Data_BTRieve::Field& field);
// A yes/no flag as a check-box cell: "1" for "O" (for an Integer flag, for the value 1), "0"
// for anything else.
[[nodiscard]] QString cellFlag(const Lib_Data_BTRieve::RecordBuffer& buffer,
                               const Lib_Data_BTRieve::Field& field);

// Cell to field.
// Left-aligned in the field's width, blank-padded and cut.
void setFieldText(Lib_Data_BTRieve::RecordBuffer& buffer, const Lib_Data_BTRieve::Field& field,
                  const QString& cell);
// The number the cell begins with, to the nearest whole number (halves to even), into the
// Integer or Long; a number outside the field raises Overflow (6).
void setFieldNumber(Lib_Data_BTRieve::RecordBuffer& buffer, const Lib_Data_BTRieve::Field& field,
                    const QString& cell);
// A check-box cell into a flag: "N" when blank, "O" for a non-zero number or "True", "N" for 0
// or "False"; any other text raises Type mismatch (13).
void setFieldFlag(Lib_Data_BTRieve::RecordBuffer& buffer, const Lib_Data_BTRieve::Field& field,
                  const QString& cell);

// How a cell goes back into its field: setFieldText, setFieldNumber or setFieldFlag.
enum class IntoField : uint8_t { Text, Number, Flag };
void setField(Lib_Data_BTRieve::RecordBuffer& buffer, const Lib_Data_BTRieve::Field& field,
              IntoField into, const QString& cell);

} // namespace records

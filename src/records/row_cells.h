#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace Lib_Data_BTRieve {
class RecordBuffer;
}

// The cells of a show or episode grid row made from its records, in the order the fill writes
// them; every field goes through the one set of conversions of grid_cells.h.
namespace records {

struct CellValue {
    int32_t column;
    QString text;

    bool operator==(const CellValue&) const = default;
};

// What the fill found of a show's image record (file 45).
enum class ImageRecord : uint8_t {
    Found,      // its columns come from the record
    Missing,    // free size, proportions kept, the sliders' least values
    Unreadable, // its columns are not written
};

// Columns 1 to 21, the FTP port (38: the number the field begins with, "21" for none), the image
// record's columns 22 to 33 as `imageState` says, then 34 to 37.
[[nodiscard]] std::vector<CellValue> showRowCells(const Lib_Data_BTRieve::RecordBuffer& show,
                                                  const Lib_Data_BTRieve::RecordBuffer& image,
                                                  ImageRecord imageState);

// Columns 1 to 33 but 26, the linked track's title (26) when `track` is given, then 34. Codes
// and order numbers keep their blanks; a publication date never written is empty.
[[nodiscard]] std::vector<CellValue> episodeRowCells(const Lib_Data_BTRieve::RecordBuffer& episode,
                                                     const Lib_Data_BTRieve::RecordBuffer* track);

} // namespace records

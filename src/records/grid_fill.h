#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "database/key_range_scan.h"

// What a grid fill selects and in which order it lists it, without the grid.
namespace records {

// The key range that fills grid `Idx`: the shows whose title begins with `titleStart` (file 43,
// key 1); the episodes whose key 1 begins with `showKeyStart` as given (file 44, key 1), or when
// it is blank those whose title begins with `titleStart` (key 2). Nothing for another grid.
struct FillSelection {
    int16_t file = 0;
    int16_t key = 0;
    Lib_Data_BTRieve::KeyRange range;
};
[[nodiscard]] std::optional<FillSelection> fillSelection(int16_t Idx, const QString& showKeyStart,
                                                         const QString& titleStart);

// A sorted-list entry: the title as stored (60 characters) followed by the code as stored (8).
[[nodiscard]] QString fillEntry(const QString& storedTitle, const QString& storedCode);
[[nodiscard]] QString codeOfEntry(const QString& entry);

// Sorts the entries by title without regard to case in French order, equal titles by code.
void sortEntries(std::vector<QString>& entries);

} // namespace records

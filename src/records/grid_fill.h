#pragma once

#include <QByteArray>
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

// A record image kept from the selection until its row is written: its bytes without the run of
// blanks or NULs that ends it, which the filling puts back.
class HeldRecord {
public:
    HeldRecord() = default;
    explicit HeldRecord(const QByteArray& image);
    // Writes the image as it was kept into `image` (the same record buffer).
    void restoreInto(QByteArray& image) const;

private:
    QByteArray m_kept;
    qsizetype m_length = 0;
    char m_pad = ' ';
};

// Sorts the entries by title without regard to case in French order, equal titles by code.
void sortEntries(std::vector<QString>& entries);

} // namespace records

#pragma once

#include <QString>

namespace Lib_Data_BTRieve {
class RecordBuffer;
}

// The track picker's rules: the nature of a category code and the rows of the track list.
namespace records {

// The nature (1 to 4) that the first three characters of a category or track code name ("JIN",
// "LIN", "RUB", "INF"); 0 for any other beginning.
[[nodiscard]] int namedNature(const QString& code);
// The nature a category is listed under: "PRE" categories under none (-1), a beginning that names
// no nature under music (0).
[[nodiscard]] int categoryNature(const QString& categoryCode);
// The track scan's end: a key past the category code once both are brought to upper case, or to
// lower case.
[[nodiscard]] bool trackKeyPastEnd(const QString& key, const QString& categoryCode);

// One row of the track list: the title ("Morceau: " and the code when blank), the version and
// the code.
struct TrackRow {
    QString title;
    QString version;
    QString code;

    bool operator==(const TrackRow&) const = default;
};
[[nodiscard]] TrackRow trackRow(const Lib_Data_BTRieve::RecordBuffer& track);

} // namespace records

/*
 * Classifies category and track codes by their first three characters, tells a key-ordered track
 * scan when to stop, and turns track records into display rows.
 */
#include "records/track_list.h"

#include <array>

#include "database/key_range_scan.h"
#include "database/lib_data_btrieve_buffers.h"
#include "records/grid_cells.h"

using namespace Qt::StringLiterals;

namespace records {

int namedNature(const QString& code) {
    static const std::array<QString, 4> prefixes{u"JIN"_s, u"LIN"_s, u"RUB"_s, u"INF"_s};
    const QString start = code.left(3);
    for (size_t i = 0; i < prefixes.size(); ++i) {
        // Case counts, and a code shorter than three characters matches nothing: "jin" and "JI"
        // both give 0.
        if (start == prefixes[i]) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

int categoryNature(const QString& categoryCode) {
    // Tested first, since namedNature would give 0 for "PRE".
    if (categoryCode.left(3) == u"PRE"_s) {
        return -1;
    }
    return namedNature(categoryCode);
}

bool trackKeyPastEnd(const QString& key, const QString& categoryCode) {
    return Lib_Data_BTRieve::keyPastEnd(key.toUpper(), categoryCode.toUpper()) ||
           Lib_Data_BTRieve::keyPastEnd(key.toLower(), categoryCode.toLower());
}

TrackRow trackRow(const Lib_Data_BTRieve::RecordBuffer& track) {
    using T = Lib_Data_BTRieve::TBtrBuf022;
    TrackRow row{.title = textWithoutEndBlanks(track, T::Titre).trimmed(),
                 .version = textWithoutEndBlanks(track, T::Version).trimmed(),
                 .code = track.text(T::Code)};
    if (row.title.isEmpty()) {
        // The code keeps its blanks here, unlike the trimmed title and version.
        row.title = u"Morceau: "_s + row.code;
    }
    return row;
}

} // namespace records

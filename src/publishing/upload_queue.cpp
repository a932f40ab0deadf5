/*
 * Rebuilds queue entries from the parallel lists, in the column order appendToUploadLists fills.
 */
#include "publishing/upload_queue.h"

#include "common/log_lists.h"

namespace publishing {

UploadList uploadListOf(const UploadLists& lists) {
    const auto cell = [&](std::size_t list, qsizetype row) {
        const QStringList& lines = lists[list]->lines();
        // With three names but two song codes, row 2 gets an empty code.
        return row < lines.size() ? lines[row] : QString();
    };
    UploadList rows;
    for (qsizetype row = 0; row < lists[0]->ListCount(); ++row) {
        rows.push_back({cell(0, row), cell(1, row), cell(2, row), cell(3, row)});
    }
    return rows;
}

} // namespace publishing

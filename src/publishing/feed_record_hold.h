#pragma once

#include <QPointer>
#include <utility>
#include <vector>

class QAction;
class QWidget;

namespace publishing {

// While a publication uses the feed record, the main window's feed views would load it with the
// page's show: the feed file and the FTP settings of the upload would then be another show's. A
// hold makes those views return at once and disables their three commands; each command gets its
// own state back when the last hold goes.
class FeedRecordHold {
public:
    FeedRecordHold();
    ~FeedRecordHold();
    FeedRecordHold(const FeedRecordHold&) = delete;
    FeedRecordHold& operator=(const FeedRecordHold&) = delete;

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> m_widgets;
    std::vector<std::pair<QPointer<QAction>, bool>> m_items;
};

// True while a hold lives.
[[nodiscard]] bool feedRecordHeld();

} // namespace publishing

// The feed record held by a publication.
#include "publishing/feed_record_hold.h"

#include <QAction>
#include <QPushButton>

#include "mainwindow/frm_main.h"

namespace publishing {

namespace {

// The static inside the function is created on first use, and the holds and feedRecordHeld() share
// that one count.
int& holds() {
    static int count = 0;
    return count;
}

} // namespace

FeedRecordHold::FeedRecordHold() {
    // The count rises even on an early return, because the destructor lowers it unconditionally.
    // Only the hold that finds 0 records the commands: a nested one would record them as already
    // disabled.
    if (holds()++ > 0 || !Frm_Main::isLoaded()) {
        return;
    }
    Frm_Main* main = Frm_Main::instance();
    for (QAction* item : {main->Mnu10ContenuFlux, main->Mnu10Flux}) {
        if (item != nullptr) {
            m_items.emplace_back(item, item->isEnabled());
            item->setEnabled(false);
        }
    }
    if (main->CommandVisualiser != nullptr) {
        m_widgets.emplace_back(main->CommandVisualiser, main->CommandVisualiser->isEnabled());
        main->CommandVisualiser->setEnabled(false);
    }
}

FeedRecordHold::~FeedRecordHold() {
    --holds();
    for (const auto& [widget, enabled] : m_widgets) {
        // A QPointer turns null when its widget is destroyed, so a command deleted during the hold
        // is passed over.
        if (!widget.isNull()) {
            widget->setEnabled(enabled);
        }
    }
    for (const auto& [item, enabled] : m_items) {
        if (!item.isNull()) {
            item->setEnabled(enabled);
        }
    }
}

bool feedRecordHeld() {
    return holds() > 0;
}

} // namespace publishing

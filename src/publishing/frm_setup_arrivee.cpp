// The hand-over of a request to the publication: a change of a listener's hidden label.
#include "common/errors.h"
#include "common/hidden_label.h"
#include "publishing/frm_setup_publishing.h"

using namespace Qt::StringLiterals;

void FrmSetupPublishing::labelDataArrivalChanged(int16_t Index) {
    // The listeners are bound while the start-up still processes events; a request must not run
    // before the database files are open, so it waits for the end of the main window's load.
    if (!m_startupEnded) {
        m_heldRequests.push_back(
            {Index, LabelDataArrivalUDP.at(static_cast<std::size_t>(Index))->Caption()});
        return;
    }
    LabelDataArrivalUDP_Change(Index);
}

void FrmSetupPublishing::endOfStartup() {
    m_startupEnded = true;
    const std::vector<HeldRequest> held = std::exchange(m_heldRequests, {});
    for (const HeldRequest& r : held) {
        HiddenLabel* label = LabelDataArrivalUDP.at(static_cast<std::size_t>(r.index));
        const QString now = label->Caption();
        label->restoreCaption(r.caption);
        LabelDataArrivalUDP_Change(r.index);
        label->restoreCaption(now);
    }
}

// TODO(publishing): the publication pipeline of the request.
void FrmSetupPublishing::LabelDataArrivalUDP_Change(int16_t Index) {
    common::ErrorScope scope(u"FrmSetup:LabelDataArrivalUDP_Change"_s);
    scope.step([&] {
        LabelDataArrivalObserver::notify(
            Index, LabelDataArrivalUDP.at(static_cast<std::size_t>(Index))->Caption());
    });
}

// TODO(publishing): the sample request of development mode, and the FTP rows' commands.
void FrmSetupPublishing::CommandTest_Click() {}

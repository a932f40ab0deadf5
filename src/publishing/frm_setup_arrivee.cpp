// The hand-over of a request to the publication: a change of a listener's hidden label.
#include "common/date_vb.h"
#include "common/errors.h"
#include "common/hidden_label.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "common/vb_text.h"
#include "mainwindow/frm_main_access.h"
#include "platform/controls/check_box.h"
#include "platform/win/folder_names.h"
#include "publishing/frm_main_publishing.h"
#include "publishing/frm_setup_publishing.h"
#include "publishing/ftp_error_flags.h"
#include "publishing/interrupted_publication.h"
#include "publishing/log_safe_text.h"
#include "publishing/owed_deletions.h"
#include "publishing/publication_request.h"
#include "publishing/request_runner.h"
#include "publishing/request_tag.h"
#include "publishing/request_text.h"
#include "publishing/track_ini_path.h"
#include "publishing/track_settings.h"

using namespace Qt::StringLiterals;

namespace {

using publishing::kArrivalProcedure;

void clearFtpErrorFlags() {
    Lib_Public::PbBErrorUploadFTP = false;
    Lib_Public::PbBErrorSetCurrentDirectoryFTP = false;
}

void receiptEntry(const QString& text) {
    Lib_Public::TraceLogEncadre(-1, -1, -1, u"UDP: Receipt: "_s + publishing::loggedText(text),
                                u"="_s, false);
}

// The log keeps lines until it holds a batch: a receipt, and a request's lines when it ends, are
// written to the day file at once.
void writeLogNow() {
    QString date;
    Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
}

} // namespace

void FrmSetupPublishing::labelDataArrivalChanged(int16_t Index) {
    // The listeners are bound while the start-up still processes events: a request is received
    // at once, and the runner holds it until the database files are open.
    LabelDataArrivalUDP_Change(Index);
}

void FrmSetupPublishing::endOfStartup() {
    // A publication that an earlier end cut short gets its stamps back before any held request
    // can choose an episode.
    publishing::restoreInterruptedPublication();
    // Files an earlier end cut short left behind: nothing of this start uses them yet.
    publishing::settleOwedDeletions(publishing::owedDeletionFolders(),
                                    [](const QString&) { return false; });
    m_startupEnded = true;
    if (m_runner != nullptr) {
        m_runner->holdForStartup(false);
    }
}

publishing::RequestRunner& FrmSetupPublishing::runner() {
    if (m_runner == nullptr) {
        // A child of the window: it goes with it, dropping what still waits.
        m_runner = new publishing::RequestRunner(LabelDataArrivalUDP.at(0)->parent());
        m_runner->holdForStartup(!m_startupEnded);
    }
    return *m_runner;
}

bool FrmSetupPublishing::requestRunning() const {
    return m_runner != nullptr && m_runner->running();
}

bool FrmSetupPublishing::requestsPending() const {
    return m_runner != nullptr && (m_runner->running() || m_runner->waiting() > 0);
}

QString FrmSetupPublishing::ExtraireBalise(const QString& text, const QString& tag) {
    common::ErrorScope scope(u"FrmSetup:ExtraireBalise"_s);
    return scope.step([&] { return publishing::extractTag(text, tag); }, QString());
}

void FrmSetupPublishing::LabelDataArrivalUDP_Change(int16_t Index) {
    common::ErrorScope scope(kArrivalProcedure);
    const auto i = static_cast<std::size_t>(Index);
    if (LabelDataArrivalObserver::observed()) {
        LabelDataArrivalObserver::notify(Index, LabelDataArrivalUDP.at(i)->Caption());
        return;
    }
    const QString text = LabelDataArrivalUDP.at(i)->Caption();
    if (PvBUDPEnCours.at(i)) {
        if (!common::trimBlanks(text).isEmpty()) {
            scope.step([&] {
                Lib_Public::TraceLogEncadre(-1, -1, -1,
                                            u"UDP: Receipt: "_s + publishing::loggedText(text) +
                                                u" But InProcess: Aborted"_s,
                                            u"="_s, false);
            });
            // Said now: the request that runs may wait for a person's answer for minutes.
            scope.step(writeLogNow);
        }
        return;
    }
    PvBUDPEnCours[i] = true;
    clearFtpErrorFlags();
    if (common::trimBlanks(text).isEmpty()) {
        endRequest(Index, false);
        return;
    }
    scope.step([&] { receiptEntry(text); });
    std::optional<publishing::ParsedRequest> parsed;
    scope.step([&] {
        parsed = publishing::parseRequest(text, &FrmSetupPublishing::ExtraireBalise,
                                          &publishing::trackIniUsable);
    });
    if (!parsed) {
        endRequest(Index, true);
        return;
    }
    // The on-air system may write each announcement into the same INI file: the request keeps
    // the track the file names now, however long it waits for its turn.
    publishing::TrackSettings announced;
    if (parsed->form == publishing::PublicationRequest::Form::Track) {
        announced = scope.step([&] { return publishing::readTrackSettings(parsed->iniPath); },
                               publishing::TrackSettings{});
    }
    const bool queued = scope.step([&] {
        runner().submit({.listener = Index,
                         .text = text,
                         .run = [this, Index, text, request = *parsed, announced] {
                             runAcceptedRequest(Index, text, request, announced);
                         }});
    });
    if (!queued) {
        endRequest(Index, true);
        return;
    }
    // Only a request that runs keeps its listener busy: one that waits its turn (for a person's
    // save to end, say) keeps its place in the runner, and the next text on this listener is
    // received and kept after it. The label keeps the text until the request's end steps; the
    // same text received meanwhile is a new request (handleDatagram).
    PvBUDPEnCours[i] = false;
    scope.step(writeLogNow);
}

void FrmSetupPublishing::runAcceptedRequest(int16_t Index, const QString& text,
                                            const publishing::ParsedRequest& request,
                                            const publishing::TrackSettings& announced) {
    // Busy from now to its end steps, its text in the label (a later text of the listener may
    // have replaced it while it waited): another text on this listener is refused meanwhile, the
    // same text is no change.
    const auto i = static_cast<std::size_t>(Index);
    PvBUDPEnCours.at(i) = true;
    LabelDataArrivalUDP.at(i)->restoreCaption(text);
    clearFtpErrorFlags();
    // The request reads each folder once, however many files it settles, writes and looks for
    // there (a sound folder of thousands).
    const platform::win::RequestListings listings;
    common::ErrorScope scope(kArrivalProcedure);
    const bool track = request.form == publishing::PublicationRequest::Form::Track;
    scope.step([&] {
        if (CheckRadioEnvoi.at(0)->Value() == 1) {
            if (track) {
                mainwindow::mainWindow<Frm_MainPublishing>().GestionPodCastVantorel(
                    0, request.iniPath, announced);
            } else {
                mainwindow::mainWindow<Frm_MainPublishing>().GestionPodCastVantorel(0, QString());
            }
            return;
        }
        publishing::PublicationRequest context;
        context.form = request.form;
        context.NoZone = 0;
        context.time = common::DateVb::now();
        if (track) {
            context.songCode = announced.trackCode;
            context.trackSound = announced.sourceSound;
        } else {
            context.showCode = request.showCode;
            context.episodeCode = request.episodeCode;
        }
        Lib_Public::TraceLog(0, -1, -1, u"UDP: SongId: "_s + context.songCode, false, true);
        if (track && context.songCode.isEmpty()) {
            return;
        }
        publishing::publishEpisode(context);
    });
    endRequest(Index, true);
}

void FrmSetupPublishing::endRequest(int16_t Index, bool resetCaption) {
    common::ErrorScope scope(kArrivalProcedure);
    const auto i = static_cast<std::size_t>(Index);
    if (resetCaption) {
        scope.step([&] { LabelDataArrivalUDP.at(i)->setCaption(QString()); });
    }
    clearFtpErrorFlags();
    PvBUDPEnCours.at(i) = false;
    if (resetCaption) {
        scope.step(writeLogNow);
    }
}

void FrmSetupPublishing::CommandTest_Click() {
    common::ErrorScope scope(u"FrmSetup:CommandTest_Click"_s);
    scope.step([&] {
        LabelDataArrivalUDP.at(0)->setCaption(QString());
        LabelDataArrivalUDP.at(0)->setCaption(u"<POD:"_s + kSampleRequestIni + u">"_s);
    });
}

#include "publishing/request_runner.h"

#include <QTimer>

#include "common/frm_msg.h"
#include "common/lib_main_doevents.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve.h"
#include "mainwindow/frm_main_access.h"
#include "platform/win/msgbox.h"
#include "platform/win/session_end.h"
#include "publishing/frm_main_publishing.h"
#include "publishing/log_safe_text.h"

using namespace Qt::StringLiterals;

namespace publishing {

namespace {

// Requests running now, across runners (a test may load the options window twice).
int g_running = 0;
// While some other handler processes window events, the next request waits for it to return.
constexpr int kRetryMs = 10;
// How long a request waits for a command of the publication page's own, which it has ended, to
// return; past that it runs all the same, and its connection says why it could not connect.
constexpr qint64 kPageCommandWaitMs = 10000;

// What a held-back request waits for, as its day-file line says.
const QString kForTransaction =
    u"the end of a transaction of the record files (a save or a delete of this station)"_s;
const QString kForEventProcessing =
    u"the end of an operation of this station that processes events (a wait, a conversion)"_s;
const QString kForPageCommand = u"the end of the publication page's own command"_s;
const QString kForStartup = u"the end of the program's start-up"_s;
const QString kForRunningRequest = u"the end of the publication request that runs"_s;

void writeLogNow() {
    QString date;
    Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
}

void logDropped(const QString& text) {
    Lib_Public::TraceLogEncadre(
        -1, -1, -1, u"UDP: Receipt: "_s + loggedText(text) + u" But Shutdown: Aborted"_s, u"="_s,
        false);
}

} // namespace

bool requestRunning() {
    return g_running > 0;
}

RequestRunner::RequestRunner(QObject* parent)
    : QObject(parent)
    , m_start(new QTimer(this))
    , m_endNote([this] {
        // The end cuts the running request short too.
        if (m_running) {
            logDropped(m_runningText);
        }
        dropWaiting();
    }) {
    m_start->setSingleShot(true);
    connect(m_start, &QTimer::timeout, this, &RequestRunner::startNext);
    if (platform::win::SessionEnd* end = platform::win::SessionEnd::notifier()) {
        connect(end, &platform::win::SessionEnd::sessionEnding, this, &RequestRunner::dropWaiting);
    }
}

RequestRunner::~RequestRunner() {
    dropWaiting();
}

void RequestRunner::submit(Request request) {
    if (platform::win::SessionEnd::ending() || Lib_Public::PbBFermetureEnCours) {
        m_waiting.push_back(std::move(request));
        dropWaiting();
        return;
    }
    m_waiting.push_back(std::move(request));
    // What it waits for is said at once, not at its first try: the one that runs may wait for a
    // person's answer for minutes.
    if (m_running) {
        sayWaiting(kForRunningRequest);
    } else if (const QString what = heldBackBy(); !what.isEmpty()) {
        sayWaiting(what);
    }
    schedule(0);
}

void RequestRunner::holdForStartup(bool held) {
    m_startupHeld = held;
    schedule(0);
}

void RequestRunner::schedule(int delayMs) {
    if (!m_running && !m_waiting.empty() && !m_start->isActive()) {
        m_start->start(delayMs);
    }
}

void RequestRunner::startNext() {
    if (m_running || m_waiting.empty()) {
        return;
    }
    if (platform::win::SessionEnd::ending() || Lib_Public::PbBFermetureEnCours) {
        dropWaiting();
        return;
    }
    if (const QString what = heldBackBy(); !what.isEmpty()) {
        sayWaiting(what);
        // The end of the start-up releases them itself.
        if (!m_startupHeld) {
            schedule(kRetryMs);
        }
        return;
    }
    Frm_MainPublishing* page =
        mainwindow::mainWindowLoaded() ? &mainwindow::mainWindow<Frm_MainPublishing>() : nullptr;
    if (waitForPageCommand(page)) {
        sayWaiting(kForPageCommand);
        schedule(kRetryMs);
        return;
    }
    Request request = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_running = true;
    m_runningText = request.text;
    ++g_running;
    // The publication page's buttons stay off for the whole request.
    if (page != nullptr) {
        page->holdCommands(true);
    }
    struct Ended {
        RequestRunner* runner;
        Frm_MainPublishing* page;
        ~Ended() {
            runner->m_running = false;
            --g_running;
            if (page != nullptr && mainwindow::mainWindowLoaded()) {
                page->holdCommands(false);
            }
        }
    };
    {
        const Ended ended{this, page};
        // A box the request raises is the request's, never taken for one of the person's.
        const platform::win::RoadBoxes boxes(kRequestBoxTitle);
        request.run();
    }
    schedule(0);
}

QString RequestRunner::heldBackBy() {
    if (m_startupHeld) {
        return kForStartup;
    }
    // A box of a person's may wait inside a transaction of the record files (a save's, a
    // delete's): a request run from its loop would write its stamps into that transaction, to be
    // undone by the person's answer. It runs once the transaction has ended.
    if (Lib_Data_BTRieve::PbBBtrTransaction) {
        return kForTransaction;
    }
    // A handler that processes events has not returned (a long operation, a tag save waiting for
    // another station's): a request run inside it would share its state, and the events the
    // request processes would hand over the clicks that handler holds back.
    if (Lib_Main::DoEventsDepth() > 0) {
        return kForEventProcessing;
    }
    return {};
}

void RequestRunner::sayWaiting(const QString& what) {
    bool said = false;
    for (Request& r : m_waiting) {
        if (!std::exchange(r.waitSaid, true)) {
            Lib_Public::TraceLog(
                -1, -1, -1, u"UDP: Waiting: "_s + loggedText(r.text) + u" |For: "_s + what, false);
            said = true;
        }
    }
    if (said) {
        writeLogNow();
    }
}

bool RequestRunner::waitForPageCommand(Frm_MainPublishing* page) {
    if (page != nullptr && page->ownCommandWaiting()) {
        if (!m_pageWait.isValid()) {
            // The request needs the page's one connection: the page's own command (the user's
            // "Connecter", say, on a server that does not answer) ends now.
            m_pageWait.start();
            Lib_Public::TraceLog(
                -1, -1, -1, u"UL: FTP: A publication ends the publication page's own command"_s,
                false, true);
            FrmMsg::instance()->show();
            FrmMsg::instance()->LabelMsgInit->setText(kWaitWord);
            m_wordShown = true;
            page->endOwnCommand();
        }
        if (m_pageWait.elapsed() < kPageCommandWaitMs) {
            return true;
        }
        Lib_Public::TraceLog(-1, -1, -1,
                             u"UL: FTP: The publication page's own command did not end in time"_s,
                             false, true);
    }
    m_pageWait.invalidate();
    if (std::exchange(m_wordShown, false)) {
        FrmMsg::unload();
    }
    return false;
}

void RequestRunner::dropWaiting() {
    if (m_waiting.empty()) {
        return;
    }
    const std::deque<Request> dropped = std::exchange(m_waiting, {});
    for (const Request& r : dropped) {
        logDropped(r.text);
    }
    writeLogNow();
}

} // namespace publishing

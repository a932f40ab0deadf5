#include "publishing/request_runner.h"

#include <QTimer>

#include "common/lib_main_doevents.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "mainwindow/frm_main_access.h"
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

void writeLogNow() {
    QString date;
    Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
}

} // namespace

bool requestRunning() {
    return g_running > 0;
}

RequestRunner::RequestRunner(QObject* parent)
    : QObject(parent)
    , m_start(new QTimer(this)) {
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
    if (Lib_Main::DoEventsDepth() > 0) {
        schedule(kRetryMs);
        return;
    }
    Request request = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_running = true;
    ++g_running;
    // The publication page's buttons stay off for the whole request.
    Frm_MainPublishing* page =
        mainwindow::mainWindowLoaded() ? &mainwindow::mainWindow<Frm_MainPublishing>() : nullptr;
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
        request.run();
    }
    schedule(0);
}

void RequestRunner::dropWaiting() {
    if (m_waiting.empty()) {
        return;
    }
    const std::deque<Request> dropped = std::exchange(m_waiting, {});
    for (const Request& r : dropped) {
        Lib_Public::TraceLogEncadre(
            -1, -1, -1, u"UDP: Receipt: "_s + loggedText(r.text) + u" But Shutdown: Aborted"_s,
            u"="_s, false);
    }
    writeLogNow();
}

} // namespace publishing

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>

#include "common/program_end.h"

class Frm_MainPublishing;
class QTimer;

namespace publishing {

// Runs accepted publication requests one at a time, in the order they came. A request starts
// from the event loop: never inside another request (their record buffers, upload queue and FTP
// connection are shared), never inside the call that accepted it or ended the one before, never
// inside a handler that processes events (Lib_Main::DoEventsDepth) nor inside a transaction of the
// record files. A request held back for one of these says so once in the day file, with what it
// waits for. A request still waiting when the program ends, however it ends, is dropped with its
// "Shutdown" line.
class RequestRunner : public QObject {
    Q_OBJECT

public:
    struct Request {
        int16_t listener = 0;
        // The text as received, for the log.
        QString text;
        // The request's remaining steps; returns when the request has ended.
        std::function<void()> run;
        // Its waiting line is written.
        bool waitSaid = false;
    };

    explicit RequestRunner(QObject* parent = nullptr);
    ~RequestRunner() override;

    // Takes a request in its turn; one that cannot start at once says so in the day file now.
    void submit(Request request);
    // While held, requests wait for the end of the program's start-up (the database files are not
    // open yet); released, they run in the order they came.
    void holdForStartup(bool held);
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] std::size_t waiting() const { return m_waiting.size(); }
    // Drops every waiting request, each logged "UDP: Receipt: <text> But Shutdown: Aborted", and
    // writes the log to the day file.
    void dropWaiting();

private:
    void startNext();
    void schedule(int delayMs);
    // What the next request must wait for now, in the day file's words; empty when nothing.
    [[nodiscard]] QString heldBackBy();
    // Each waiting request not told yet gets its line: it waits, and for `what`.
    void sayWaiting(const QString& what);
    // True while the next request waits for a command of the publication page's own, which the
    // first look ends; the producer reads why in the splash meanwhile.
    bool waitForPageCommand(Frm_MainPublishing* page);

    std::deque<Request> m_waiting;
    bool m_running = false;
    bool m_startupHeld = false;
    // The text of the request that runs, for the line of an end that cuts it short.
    QString m_runningText;
    QTimer* m_start = nullptr;
    // Since when the next request waits for the page's own command; invalid when it does not.
    QElapsedTimer m_pageWait;
    bool m_wordShown = false;
    // An end of the program at once (a box's "Abandonner") drops what waits with its line too.
    Lib_Public::EndNote m_endNote;
};

// The title of a box that a request raises (followed by the box's own title).
inline const QString kRequestBoxTitle = QStringLiteral("Demande de publication");

// What the splash says while a request waits for the publication page's own command to end.
inline const QString kWaitWord =
    QStringLiteral("Publication en attente : la connexion de la page Publication est interrompue");

// True while any request runs (the publication page's buttons and the quit wait for it).
[[nodiscard]] bool requestRunning();

} // namespace publishing

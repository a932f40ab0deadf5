#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>

class Frm_MainPublishing;
class QTimer;

namespace publishing {

// Runs accepted publication requests one at a time, in the order they came. A request starts
// from the event loop: never inside another request (their record buffers, upload queue and FTP
// connection are shared) and never inside the call that accepted it or ended the one before.
// A request still waiting when the program ends is dropped with its "Shutdown" line.
class RequestRunner : public QObject {
    Q_OBJECT

public:
    struct Request {
        int16_t listener = 0;
        // The text as received, for the log.
        QString text;
        // The request's remaining steps; returns when the request has ended.
        std::function<void()> run;
    };

    explicit RequestRunner(QObject* parent = nullptr);
    ~RequestRunner() override;

    void submit(Request request);
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] std::size_t waiting() const { return m_waiting.size(); }
    // Drops every waiting request, each logged "UDP: Receipt: <text> But Shutdown: Aborted", and
    // writes the log to the day file.
    void dropWaiting();

private:
    void startNext();
    void schedule(int delayMs);
    // True while the next request waits for a command of the publication page's own, which the
    // first look ends; the producer reads why in the splash meanwhile.
    bool waitForPageCommand(Frm_MainPublishing* page);

    std::deque<Request> m_waiting;
    bool m_running = false;
    QTimer* m_start = nullptr;
    // Since when the next request waits for the page's own command; invalid when it does not.
    QElapsedTimer m_pageWait;
    bool m_wordShown = false;
};

// What the splash says while a request waits for the publication page's own command to end.
inline const QString kWaitWord =
    QStringLiteral("Publication en attente : la connexion de la page Publication est interrompue");

// True while any request runs (the publication page's buttons and the quit wait for it).
[[nodiscard]] bool requestRunning();

} // namespace publishing

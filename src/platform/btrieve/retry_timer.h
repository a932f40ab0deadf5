#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>

namespace platform::btrieve {

// A repeating timer on the application's main thread, for work that the engine finishes while
// its process makes no call. It runs only where that thread has an application object and the
// timer is started from it; elsewhere the work waits for the next call, as it always does.
// The timer belongs to the application, so it goes with it, before the engine's own end.
class RetryTimer {
public:
    RetryTimer(int intervalMs, std::function<void()> onTimeout);
    ~RetryTimer();
    RetryTimer(const RetryTimer&) = delete;
    RetryTimer& operator=(const RetryTimer&) = delete;

    void start();
    void stop();
    [[nodiscard]] bool active() const;

private:
    int m_intervalMs;
    std::function<void()> m_onTimeout;
    QPointer<QTimer> m_timer;
};

} // namespace platform::btrieve

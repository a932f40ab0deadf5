/*
 * Runs a callback at intervals through a QTimer made at the first start and reused afterwards. The
 * application is its parent and may delete it first; the QPointer then reads null, which the
 * methods test for.
 */
#include "platform/btrieve/retry_timer.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

namespace platform::btrieve {

RetryTimer::RetryTimer(int intervalMs, std::function<void()> onTimeout)
    : m_intervalMs(intervalMs)
    , m_onTimeout(std::move(onTimeout)) {}

RetryTimer::~RetryTimer() {
    // The timeout handler captures `this`, so the timer must not outlive this object.
    delete m_timer.data();
}

void RetryTimer::start() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        return;
    }
    if (!m_timer) {
        m_timer = new QTimer(application);
        m_timer->setInterval(m_intervalMs);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { m_onTimeout(); });
    }
    // Starting a running QTimer begins its interval anew, so repeated calls could put the timeout
    // off.
    if (!m_timer->isActive()) {
        m_timer->start();
    }
}

void RetryTimer::stop() {
    if (m_timer) {
        m_timer->stop();
    }
}

bool RetryTimer::active() const {
    return m_timer && m_timer->isActive();
}

} // namespace platform::btrieve

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <ctime>

#include "platform/win/clock.h"

namespace testsupport {

// Puts the process in a time zone and stops the clock at a given local time for one test; both
// are restored when it goes.
class LocalClock {
public:
    explicit LocalClock(const char* zone = "Europe/Paris")
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_savedZone(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalClock() {
        platform::win::clock::setNowSource({});
        if (m_hadZone) {
            qputenv("TZ", m_savedZone);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    LocalClock(const LocalClock&) = delete;
    LocalClock& operator=(const LocalClock&) = delete;

    // The clock now reads this local date and time.
    void set(QDate date, QTime time) {
        const QDateTime now(date, time, Qt::LocalTime);
        platform::win::clock::setNowSource([now] { return now; });
    }

private:
    bool m_hadZone;
    QByteArray m_savedZone;
};

} // namespace testsupport

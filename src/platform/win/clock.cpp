#include "platform/win/clock.h"

#include <ctime>

namespace platform::win::clock {
namespace {

std::function<QDateTime()>& nowSource() {
    static std::function<QDateTime()> source;
    return source;
}

std::function<uint32_t()>& tickSource() {
    static std::function<uint32_t()> source;
    return source;
}

std::function<int64_t()>& uptimeSource() {
    static std::function<int64_t()> source;
    return source;
}

int64_t bootTimeMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

} // namespace

QDateTime now() {
    if (nowSource()) {
        return nowSource()();
    }
    // With TZ unset the C library stats /etc/localtime again at every local-time reading, which
    // costs more than the rest of a log line; naming the same zone file reads it once.
    static const bool zoneNamed = [] {
        if (!qEnvironmentVariableIsSet("TZ")) {
            qputenv("TZ", ":/etc/localtime");
        }
        return true;
    }();
    Q_UNUSED(zoneNamed);
    return QDateTime::currentDateTime();
}

uint32_t tickCount() {
    if (tickSource()) {
        return tickSource()();
    }
    return static_cast<uint32_t>(uptimeMilliseconds() & 0xFFFFFFFF);
}

int64_t uptimeMilliseconds() {
    if (uptimeSource()) {
        return uptimeSource()();
    }
    return bootTimeMilliseconds();
}

void setNowSource(std::function<QDateTime()> source) {
    nowSource() = std::move(source);
}
void setTickSource(std::function<uint32_t()> source) {
    tickSource() = std::move(source);
}
void setUptimeSource(std::function<int64_t()> source) {
    uptimeSource() = std::move(source);
}

} // namespace platform::win::clock

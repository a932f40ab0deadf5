#include "platform/tags/file_io.h"

#include <QFile>
#include <QList>

namespace platform::tags::io {

namespace {

timespec readProcessStart() {
    timespec result{0, 0};
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return result;
    }
    const QByteArray line = stat.readAll();
    // After "pid (name) ": the start time since boot is the 20th field, in clock ticks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (fields.size() < 20 || ticks <= 0) {
        return result;
    }
    const double sinceBoot = fields[19].toDouble() / static_cast<double>(ticks);
    timespec boot{};
    timespec real{};
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    ::clock_gettime(CLOCK_REALTIME, &real);
    const double start = static_cast<double>(real.tv_sec) + real.tv_nsec / 1e9 -
                         (static_cast<double>(boot.tv_sec) + boot.tv_nsec / 1e9 - sinceBoot);
    result.tv_sec = static_cast<time_t>(start);
    result.tv_nsec = static_cast<long>((start - static_cast<double>(result.tv_sec)) * 1e9);
    return result;
}

} // namespace

timespec processStart() {
    // Read once per process: a process forked since has a start of its own.
    static pid_t readBy = 0;
    static timespec start{0, 0};
    if (readBy != ::getpid()) {
        start = readProcessStart();
        readBy = ::getpid();
    }
    return start;
}

} // namespace platform::tags::io

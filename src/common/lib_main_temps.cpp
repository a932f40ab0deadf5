/*
 * Supplies a 64-bit tick count for measuring elapsed time and a time-of-day text for log lines.
 * GetTickCount64 feeds 32-bit readings to one counter shared by the program; TimingMilliSec reuses
 * its last text while the clock shows the same millisecond.
 */
#include "common/lib_main_temps.h"

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_public_texte.h"
#include "platform/win/clock.h"

using namespace Qt::StringLiterals;

namespace common {

int64_t TickCounter64::read(uint32_t counter) {
    if (counter < m_lastReading) {
        // A reading of 4 after 4294967290 returns 4294967300, 10 more than before; an equal
        // reading adds nothing.
        m_wrapOffset += int64_t{1} << 32;
    }
    m_lastReading = counter;
    return m_wrapOffset + m_lastReading;
}

} // namespace common

namespace Lib_Main {
namespace {

common::TickCounter64& programTickCounter() {
    static common::TickCounter64 counter;
    return counter;
}

} // namespace

int64_t GetTickCount64() {
    return programTickCounter().read(platform::win::clock::tickCount());
}

QString TimingMilliSec() {
    common::ErrorScope scope(u"Lib_Main:TimingMilliSec"_s);
    const QDateTime now = platform::win::clock::now();
    // Log lines come many to a millisecond: the text of one millisecond is made once.
    struct Made {
        qint64 msecs = -1;
        int offset = 0;
        QString text;
    };
    // One per thread, so no lock is needed; the UTC offset is compared too because it changes the
    // local text of an instant.
    thread_local Made last;
    const qint64 msecs = now.toMSecsSinceEpoch();
    const int offset = now.offsetFromUtc();
    if (msecs == last.msecs && offset == last.offset) {
        return last.text;
    }
    const QString timeText = scope.step(
        [&] {
            return Lib_Public::Date2StringEx(common::DateVb::fromQDateTime(now), u"HH:MM:SS"_s);
        },
        QString());
    QString text = timeText + u':' + Lib_Public::N2S(now.time().msec(), 3, 0, u"0"_s);
    // A text made after a failed step is returned but not kept.
    if (!scope.failed()) {
        last = {.msecs = msecs, .offset = offset, .text = text};
    }
    return text;
}

} // namespace Lib_Main

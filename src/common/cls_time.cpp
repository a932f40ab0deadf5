#include "common/cls_time.h"

#include <QTimeZone>
#include <algorithm>
#include <cstdlib>

#include "common/errors.h"
#include "common/numbers.h"
#include "platform/win/clock.h"

using namespace Qt::StringLiterals;

namespace {

// Seconds that the zone of `reference` (the clock's local zone) is ahead of Greenwich at the
// Greenwich instant `utc`, seconds since 1970. Going from an instant to the wall clock is never
// ambiguous, so the C library's memory of earlier conversions plays no part.
int offsetAtInstant(const QDateTime& reference, qint64 utc) {
    switch (reference.timeSpec()) {
    case Qt::LocalTime:
        return QDateTime::fromSecsSinceEpoch(utc, Qt::LocalTime).offsetFromUtc();
    case Qt::TimeZone:
        return reference.timeZone().offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC));
    case Qt::OffsetFromUTC:
        return reference.offsetFromUtc();
    case Qt::UTC:
        break;
    }
    return 0;
}

// Seconds that the local zone is ahead of Greenwich at the local wall-clock date `local`. The
// offsets in force 18 hours before and after are the candidates (no zone is further from
// Greenwich, and zones do not change twice that fast); a candidate fits when the instant it gives
// reads back as `local`. The hour repeated when summer time ends fits both: the first occurrence,
// the earlier instant, is taken, whatever was converted before. A time skipped in spring fits
// neither: the offset in force before it is taken.
int offsetAt(const common::DateVb& local) {
    const QDateTime reference = platform::win::clock::now();
    const QDateTime wall(local.toQDate(), local.toQTime(), Qt::UTC);
    if (!wall.isValid()) {
        return 0;
    }
    const qint64 asIfGreenwich = wall.toSecsSinceEpoch();
    constexpr qint64 kReach = 18 * 3600;
    const int before = offsetAtInstant(reference, asIfGreenwich - kReach);
    const int after = offsetAtInstant(reference, asIfGreenwich + kReach);
    const auto fits = [&](int offset) {
        return offsetAtInstant(reference, asIfGreenwich - offset) == offset;
    };
    if (before == after) {
        return before;
    }
    const int larger = std::max(before, after);
    const int smaller = std::min(before, after);
    if (fits(larger)) {
        return larger;
    }
    return fits(smaller) ? smaller : before;
}

} // namespace

common::DateVb Cls_Time::GetGMT(const common::DateVb& ThisDate) {
    common::ErrorScope scope(u"Cls_Time:GetGMT"_s);
    return scope.step([&] { return ThisDate.addSeconds(-offsetAt(ThisDate)); }, common::DateVb());
}

common::DateVb Cls_Time::GetZoneTime(int32_t ModifyMinutes) {
    common::ErrorScope scope(u"Cls_Time:GetZoneTime"_s);
    return scope.step(
        [&] {
            const QDateTime now = platform::win::clock::now();
            return common::DateVb::fromQDateTime(now)
                .addSeconds(-now.offsetFromUtc())
                .addMinutes(ModifyMinutes);
        },
        common::DateVb());
}

QString Cls_Time::GetGlobalTimeString(const common::DateVb& ThisDate, int32_t TimeZoneModify,
                                      const bool& DisplayGMT) {
    common::ErrorScope scope(u"Cls_Time:GetGlobalTimeString"_s);
    common::DateVb date = ThisDate;
    int64_t offset = TimeZoneModify;
    if (ThisDate == common::DateVb::earliest()) {
        scope.step([&] {
            const QDateTime now = platform::win::clock::now();
            date = common::DateVb::fromQDateTime(now);
            offset = now.offsetFromUtc() / 60;
        });
    }
    QString text = scope.step(
        [&] {
            return common::formatPicture(date, u"dd Mmm YYYY HH:NN:00",
                                         common::MonthNames::English);
        },
        QString());
    if (DisplayGMT) {
        return text + u" GMT"_s;
    }
    const int64_t magnitude = std::llabs(offset);
    text += offset < 0 ? u" -"_s : u" +"_s;
    text += common::twoDigits(static_cast<int64_t>(Flr(static_cast<double>(magnitude) / 60)));
    text += u':' + common::twoDigits(magnitude % 60);
    return text;
}

double Cls_Time::Flr(double x) {
    common::ErrorScope scope(u"Cls_Time:Flr"_s);
    int64_t n = scope.step([&] { return static_cast<int64_t>(common::toInt32(x)); }, int64_t{0});
    if (static_cast<double>(n) > x) {
        --n;
    }
    return static_cast<double>(n);
}

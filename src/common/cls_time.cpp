#include "common/cls_time.h"

#include <QTimeZone>
#include <cstdlib>

#include "common/errors.h"
#include "common/numbers.h"
#include "platform/win/clock.h"

using namespace Qt::StringLiterals;

namespace {

// The same wall-clock reading in the zone of `reference` (the clock's local zone).
QDateTime inZoneOf(const QDateTime& reference, QDate date, QTime time) {
    switch (reference.timeSpec()) {
    case Qt::LocalTime:
        return QDateTime(date, time, Qt::LocalTime);
    case Qt::TimeZone:
        return QDateTime(date, time, reference.timeZone());
    case Qt::OffsetFromUTC:
        return QDateTime(date, time, Qt::OffsetFromUTC, reference.offsetFromUtc());
    case Qt::UTC:
        break;
    }
    return QDateTime(date, time, Qt::UTC);
}

// Seconds that the local zone is ahead of Greenwich at the local wall-clock date `local`.
int offsetAt(const common::DateVb& local) {
    const QDateTime reference = platform::win::clock::now();
    const QDateTime zoned = inZoneOf(reference, local.toQDate(), local.toQTime());
    if (zoned.isValid()) {
        return zoned.offsetFromUtc();
    }
    // A wall-clock time skipped by the spring change: the offset in force just before it.
    const common::DateVb before = local.addSeconds(-3 * 3600);
    return inZoneOf(reference, before.toQDate(), before.toQTime()).offsetFromUtc();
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

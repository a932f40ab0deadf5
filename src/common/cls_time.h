#pragma once

#include <QString>
#include <cstdint>

#include "common/date_vb.h"

// Greenwich time and the publication-date texts of the podcast feeds. The local zone is the
// clock service's: its offsets are read afresh at every call.
class Cls_Time {
public:
    // The local date `ThisDate` in Greenwich time, with the zone offset in force at that date
    // (summer or winter time of that date, not of today). The zero date-time on failure.
    common::DateVb GetGMT(const common::DateVb& ThisDate);

    // Greenwich time now, moved by `ModifyMinutes` minutes. The zero date-time on failure.
    common::DateVb GetZoneTime(int32_t ModifyMinutes);

    // "dd Mmm YYYY HH:NN:00" with English month abbreviations, as feed dates must be, followed by
    // " GMT" or by the signed offset " +hh:mm". The earliest date (1 January 100) means the local
    // time now, with the local offset.
    QString GetGlobalTimeString(const common::DateVb& ThisDate, int32_t TimeZoneModify,
                                const bool& DisplayGMT);

private:
    // The largest whole number not above x; outside the 32-bit range raises Overflow.
    double Flr(double x);
};

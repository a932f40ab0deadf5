#pragma once

// The moment the records' tests stand at: 14 December 2026, 10:15:20.
#include <QDate>
#include <QDateTime>
#include <QTime>

#include "common/date_vb.h"

namespace recordstest {

inline const QDate kToday(2026, 12, 14);
inline const QTime kNow(10, 15, 20);
inline const common::DateVb kMoment = common::DateVb::fromQDateTime(QDateTime(kToday, kNow));

} // namespace recordstest

#pragma once

#include <QString>

#include "common/observer_seam.h"

namespace common {

struct DayFileMeasuredTag;
// Told the day file's path once an append has read the file's size, before it writes (a test
// places another process's lines there).
using DayFileMeasuredObserver = ObserverSeam<DayFileMeasuredTag, const QString&>;

struct DayFileBusyTag;
// Told the day file's path each time a write finds its lock held by another process, before it
// pauses and tries again (a test lets the holder go there).
using DayFileBusyObserver = ObserverSeam<DayFileBusyTag, const QString&>;

} // namespace common

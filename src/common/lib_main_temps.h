#pragma once

#include <QString>

namespace Lib_Main {

// The local time of day to the millisecond: "HH:MM:SS:mmm".
QString TimingMilliSec();

} // namespace Lib_Main

#include "common/lib_main_temps.h"

#include "platform/win/clock.h"

namespace Lib_Main {

// TODO(texte): minimal body until the time services land.
QString TimingMilliSec() {
    return platform::win::clock::now().time().toString(QStringLiteral("HH:mm:ss:zzz"));
}

} // namespace Lib_Main

#include "common/lib_main_process.h"

#include <algorithm>

#include "common/lib_public_log.h"
#include "common/log_lists.h"

namespace Lib_Main {

// TODO(config): minimal bodies until the start-up shortcut and the shutdown layer land.
void CreateShortCutLaunchBroadcasting(bool create, int32_t& delai, const QString& appelant) {
    Q_UNUSED(create);
    Q_UNUSED(appelant);
    delai = std::clamp(delai, int32_t{1000}, int32_t{120000});
}

void ShutdownWindowsNT(int32_t mode) {
    Q_UNUSED(mode);
    QString date;
    Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
}

} // namespace Lib_Main

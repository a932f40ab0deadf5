#include "common/lib_main_systeme.h"

#include <QSysInfo>

namespace Lib_Main {

// TODO(config): minimal bodies until the system facts land.
QString GetOSDisplayString() {
    return QSysInfo::prettyProductName();
}

QString ComputerName() {
    return QSysInfo::machineHostName();
}

void TouchesEnfoncees(int16_t shift) {
    Q_UNUSED(shift);
}

} // namespace Lib_Main

#include "common/lib_main_infos_fichier.h"

namespace Lib_Main {

// TODO(ini): minimal body until the file details land.
QString VersionApplication() {
    return QStringLiteral("%1.%2.%3")
        .arg(FEEDMILL_VERSION_MAJOR)
        .arg(FEEDMILL_VERSION_MINOR, 2, 10, QLatin1Char('0'))
        .arg(FEEDMILL_VERSION_PATCH, 3, 10, QLatin1Char('0'));
}

} // namespace Lib_Main

#include "common/lib_public_config.h"

#include <QDir>
#include <QFileInfo>

#include "platform/win/paths.h"

namespace Lib_Main {

// TODO(config): the remembered answers and the replacement by the configuration folder.
bool CheckFolderFound(QString& dossier, bool remplacer) {
    Q_UNUSED(remplacer);
    const QString native = platform::win::toNativePath(dossier);
    return !native.isEmpty() && (QFileInfo(native).isDir() || QDir().mkpath(native));
}

} // namespace Lib_Main

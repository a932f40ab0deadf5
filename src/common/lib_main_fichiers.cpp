#include "common/lib_main_fichiers.h"

#include <QFile>

#include "platform/win/paths.h"

namespace Lib_Main {

// TODO(ini): minimal body until the file operations land.
bool File_Delete(const QString& nomFichier, int32_t flags, int32_t owner) {
    Q_UNUSED(flags);
    Q_UNUSED(owner);
    return !nomFichier.trimmed().isEmpty() &&
           QFile::remove(platform::win::toNativePath(nomFichier));
}

} // namespace Lib_Main

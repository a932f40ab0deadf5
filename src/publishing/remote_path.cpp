/*
 * Joins folder and name by looking at the folder's last character only, so "a//" keeps both
 * slashes.
 */
#include "publishing/remote_path.h"

namespace publishing {

QString withFinalSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/')) {
        return folder;
    }
    return folder + u'/';
}

QString remotePath(const QString& folder, const QString& name) {
    return withFinalSlash(folder) + name;
}

} // namespace publishing

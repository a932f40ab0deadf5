#include "publishing/upload_name.h"

namespace publishing {

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'\\' || c == u'/' || c == u':') {
            return false;
        }
    }
    return true;
}

} // namespace publishing

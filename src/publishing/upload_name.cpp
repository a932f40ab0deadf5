/*
 * Judges upload names by their text alone, without looking at the disk.
 */
#include "publishing/upload_name.h"

#include "common/vb_text.h"

namespace publishing {

bool namesOnlyAnExtension(const QString& name) {
    // Only the last point splits off an extension: "a.b.mp3" keeps "a.b", and "mp3", having no
    // point, is all title.
    const qsizetype point = name.lastIndexOf(u'.');
    return common::trimBlanks(point < 0 ? name : name.left(point)).isEmpty();
}

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        namesOnlyAnExtension(name)) {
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

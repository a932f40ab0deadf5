/*
 * Turns a folder text into the names to open one after another, eating it from the left.
 */
#include "publishing/folder_walk.h"

namespace publishing {

QStringList walkSegments(const QString& remoteFolder) {
    QStringList segments;
    QString rest = remoteFolder;
    while (!rest.isEmpty()) {
        const qsizetype first = rest.indexOf(u'/');
        if (first < 0) {
            break;
        }
        const qsizetype next = rest.indexOf(u'/', first + 1);
        QString segment;
        if (next >= 0) {
            segment = rest.mid(first + 1, next - first - 1);
            // The rest keeps its leading slash: "x/a//b" gives "a", then an empty name, then "b".
            rest = rest.mid(next);
        } else {
            segment = rest.mid(first + 1);
            rest.clear();
        }
        if (!segment.isEmpty()) {
            segments << segment;
        }
    }
    return segments;
}

} // namespace publishing

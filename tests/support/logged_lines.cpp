/*
 * Gathers the log from both places it can be in, the "*.Log" files of the current log folder and
 * then the in-memory lists, and strips line ends in one pass over the result.
 */
#include "logged_lines.h"

#include <QDir>
#include <QFile>

#include "common/lib_public_globals.h"
#include "log_capture.h"
#include "platform/win/paths.h"

namespace testsupport {

QStringList loggedSoFar() {
    QStringList lines;
    if (!Lib_Public::PbSDossierLog.isEmpty()) {
        const QDir folder(platform::win::toNativePath(Lib_Public::PbSDossierLog));
        for (const QString& name : folder.entryList({QStringLiteral("*.Log")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                lines << QString::fromLatin1(file.readAll()).split(u'\n');
            }
        }
    }
    lines << logListLines();
    // Splitting at the line feed alone leaves the carriage return of a CR LF end on each line.
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    return lines;
}

} // namespace testsupport

/*
 * Starts the viewer as a detached process, so the result tells whether the viewer started, not
 * whether it could show the file.
 */
#include "platform/win/text_viewer.h"

#include <QProcess>

#include "platform/win/paths.h"

namespace platform::win {

bool openInTextViewer(const QString& windowsPath) {
    QString viewer = qEnvironmentVariable("TARVIK_TEXT_VIEWER");
    if (viewer.isEmpty()) {
        viewer = QStringLiteral("xdg-open");
    }
    if (windowsPath.isEmpty()) {
        return QProcess::startDetached(viewer, {});
    }
    return QProcess::startDetached(viewer, {toNativePath(windowsPath)});
}

} // namespace platform::win

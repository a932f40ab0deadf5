#include "platform/win/process.h"

#include <QProcess>

#include "platform/win/paths.h"

namespace platform::win {

// TODO(config): minimal body until the process layer lands.
bool openInTextViewer(const QString& windowsPath) {
    QString viewer = qEnvironmentVariable("TARVIK_TEXT_VIEWER");
    if (viewer.isEmpty()) {
        viewer = QStringLiteral("xdg-open");
    }
    return QProcess::startDetached(viewer, {toNativePath(windowsPath)});
}

} // namespace platform::win

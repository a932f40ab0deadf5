#pragma once

#include <QString>
#include <QStringList>

namespace publishing {

// The folder names a walk into a remote folder text looks for, in order: the text between each
// "/" and the next (or the end); text before the first "/" and empty names are passed over.
[[nodiscard]] QStringList walkSegments(const QString& remoteFolder);

} // namespace publishing

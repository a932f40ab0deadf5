#pragma once

#include <QString>

namespace publishing {

// True when a sound's upload name is a plain file name, so that the upload path stays in the
// upload folder: not empty, not "." or "..", and without "\", "/" or ":" (a drive or a folder).
[[nodiscard]] bool isPlainFileName(const QString& name);

} // namespace publishing

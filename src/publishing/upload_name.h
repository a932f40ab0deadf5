#pragma once

#include <QString>

namespace publishing {

// True when a sound's upload name is a plain file name, so that the upload path stays in the
// upload folder: not empty, not "." or "..", and without "\", "/" or ":" (a drive or a folder).
// A name that is only an extension (".mp3") is not one either: servers hide it, and every sound
// named so would be sent over the last.
[[nodiscard]] bool isPlainFileName(const QString& name);

// True when `name` has no title before its extension: "", ".mp3", "  .mp3".
[[nodiscard]] bool namesOnlyAnExtension(const QString& name);

} // namespace publishing

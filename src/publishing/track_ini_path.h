#pragma once

#include <QString>

namespace publishing {

// Whether a request may name this per-track INI file. A datagram comes from outside, so the
// value must end with ".ini" (any case), be a drive-letter path or a path on a share that the
// [Shares] table configures, and name an existing regular file (an empty one counts).
[[nodiscard]] bool trackIniUsable(const QString& path);

} // namespace publishing

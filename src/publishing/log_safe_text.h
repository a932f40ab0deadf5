#pragma once

#include <QString>

namespace publishing {

// A text from outside as a log line may hold it: characters below 32 other than tab are written
// "\x" and two hex digits, so a datagram cannot end a line and forge the next one. Everything
// else stays as it is.
[[nodiscard]] QString logSafeText(const QString& text);

} // namespace publishing

#pragma once

#include <QString>

namespace publishing {

// A text from outside as a log line may hold it: characters below 32 other than tab are written
// "\x" and two hex digits, so a datagram cannot end a line and forge the next one. Everything
// else stays as it is.
[[nodiscard]] QString logSafeText(const QString& text);

// The most characters of a received text that a log line shows.
inline constexpr qsizetype kLoggedTextChars = 256;

// A received text as the log shows it: safe as above and, past kLoggedTextChars characters of
// its safe form, cut there and followed by "... (" & its length as received & " characters)".
// A datagram of 65,507 bytes would otherwise put four lines as long as itself in the day file.
[[nodiscard]] QString loggedText(const QString& text);

} // namespace publishing

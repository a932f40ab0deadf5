#pragma once

#include <QString>
#include <functional>

class QObject;

namespace platform::win {

// Opens a document with the desktop's opener (xdg-open, the path as one argument, never a shell)
// and tells `noProgram`, from the event loop and while `context` lives, when the opener found no
// program for it (its status 3) or could not start at all. The opener may run as long as the
// program it started (a browser); this program never stops it, and leaves it running at its end.
// What the opener writes goes to this program's error output.
void openDocument(const QString& nativePath, QObject* context,
                  const std::function<void()>& noProgram);

// How many openers still run: a test waits until they have ended.
[[nodiscard]] int runningOpeners();

} // namespace platform::win

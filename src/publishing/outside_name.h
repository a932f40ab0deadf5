#pragma once

#include <QString>

namespace publishing {

// A file name made from a value that comes from outside the program (the on-air system's
// per-track file): each character a file name refuses (\ / : * ? " < > | and control
// characters) becomes "_", a run of points one point, and the leading points go. Such a name
// stays in the folder it is put in, whatever the value held (a folder, "..", a drive), and no
// server listing hides it.
[[nodiscard]] QString fileNameFromOutside(const QString& value);

} // namespace publishing

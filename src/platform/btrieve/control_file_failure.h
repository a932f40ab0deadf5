#pragma once

#include <QString>

namespace platform::btrieve {

// How the engine's last status 38 came about: a transaction control file could not be read
// (another process's, which says whether the records it left go back), or this process's own
// could not be written.
enum class ControlFileFailure { Written, Read };
// Written until a control file first fails in this process.
[[nodiscard]] ControlFileFailure lastControlFileFailure();

// The control file that could not be read at the last such failure, and the name of its owner
// (the number of the owner when the system has no name for it); empty before any.
struct UnreadableControlFile {
    QString path;
    QString owner;
};
[[nodiscard]] UnreadableControlFile lastUnreadableControlFile();

} // namespace platform::btrieve

#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The files the program made and still has to delete: the automatic podcast's working copies
// and converted sounds, and the publication's working copies. A path is recorded before its
// file is made and forgotten once the file is gone, so that a run cut short (a quit, a kill, a
// power cut) leaves its list for the next run or start, which deletes those files and no other.
// The list is a file of the settings folder, one Windows path a line, replaced whole at each
// change.
namespace publishing {

[[nodiscard]] QString owedDeletionsFile();

// The paths recorded, in the order they were recorded.
[[nodiscard]] QStringList owedDeletions();
// True when `path` is recorded (letter case aside).
[[nodiscard]] bool owesDeletion(const QString& path);
// Records `path`; false when the list could not be written.
[[nodiscard]] bool oweDeletion(const QString& path);
// Forgets `path`; false when the list could not be written.
bool forgetDeletion(const QString& path);

// Deletes every recorded file that `keep` does not hold back (a file still in use, one waiting
// for its deferred deletion), each logged "Leftover file deleted: " and its path, and forgets those
// that are gone. Those it could not delete stay recorded for a later try.
void settleOwedDeletions(const std::function<bool(const QString&)>& keep);

} // namespace publishing

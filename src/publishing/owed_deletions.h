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

// The folders where the program makes the files it records (Windows paths): the upload folder
// and each base's local sound folder.
[[nodiscard]] QStringList owedDeletionFolders();

// Deletes every recorded file that `keep` does not hold back (a file still in use, one waiting
// for its deferred deletion) and forgets those that are gone. Only a regular file or a symbolic
// link (removed itself, its target kept) lying directly in one of `folders` is deleted, its path
// resolved first; a line with a "." or ".." part, a folder, anything elsewhere is the list's
// fault or someone else's, not a file of ours: it is dropped with the log line "Leftover not
// deleted, not made by this program: " and its path. "Leftover file deleted: " and the path is
// logged once the file is gone; a file that could not be deleted stays recorded for a later try,
// and so does a file that a conversion still running may write again (a converter that
// outlived the program which recorded the file). A drive's root, like "/", is no such folder.
void settleOwedDeletions(const QStringList& folders,
                         const std::function<bool(const QString&)>& keep);

} // namespace publishing

#pragma once

#include <QString>

// A write that the program's callers do not look at (a settings key, a folder it makes for the
// site) is said in the incidents when it fails. A refusal for want of rights (a user outside the
// site's group) is said once in a run, naming the first folder or file refused: every other
// place of the site refuses this user for the same reason. Another failure is said once for each
// file, however often it is tried again.
namespace common {

// Says that the file at `place` (a Windows path) could not be written, for the system's error
// `error`: for want of rights (EACCES, EPERM) or another cause.
void sayFileNotWritten(const QString& place, int error);
// Says that the folder at `place` could not be made for want of rights: as a folder this user may
// not make when it is missing, as one he may not reach when it is there or cannot be looked for.
void sayFolderRefused(const QString& place);

// Forgets what was said, as at start.
void resetRefusedWrites();

} // namespace common

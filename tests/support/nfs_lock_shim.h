#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace testsupport {

// The environment under which a child process meets the rule of a network file system's locks:
// flock(LOCK_EX) on a descriptor open for reading only fails with EBADF (the tests' own shim,
// loaded first). Each refusal adds a line to `refusals` when it is not empty, so a test can tell
// that the rule was met. The address sanitizer, when the build has it, is told not to insist
// on coming first.
QList<std::pair<QString, QString>> nfsLockShimEnvironment(const QString& refusals = {});

// The shim's own file.
QString nfsLockShimPath();

} // namespace testsupport

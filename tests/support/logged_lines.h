#pragma once

#include <QStringList>

namespace testsupport {

// Every line logged so far, in full: the day files of the log folder in use (none while no folder
// is set), each without its line end and blank lines kept, then the lines in the log lists.
QStringList loggedSoFar();

} // namespace testsupport

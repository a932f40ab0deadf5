#pragma once

#include <QString>

namespace testsupport {

// Puts a track's row into the recorder table (file 26) of base 0, with its slot field: a new row
// or the one already there. Fails the test when the engine refuses it.
void putRecorderRow(const QString& code, const QString& recorder);

} // namespace testsupport

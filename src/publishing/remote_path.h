#pragma once

#include <QString>

// Remote paths on an FTP server, built from a folder as the user typed it or as the test window
// handed it over, with or without its final "/".
namespace publishing {

// The folder with its final "/"; an empty folder (the session's own folder) stays empty.
[[nodiscard]] QString withFinalSlash(const QString& folder);

// The remote path of a file `name` in `folder`. A folder that ends with "/", or none at all,
// is followed by the name as it stands; any other folder gets the "/" it lacks, so that
// "/a/b" and "/a/b/" send the file to the same place.
[[nodiscard]] QString remotePath(const QString& folder, const QString& name);

} // namespace publishing

#pragma once

namespace Lib_Public {

// The FTP error flags of a publication: cleared before each request, tested by the upload
// steps; nothing sets them.
extern bool PbBErrorUploadFTP;
extern bool PbBErrorSetCurrentDirectoryFTP;

// Both flags cleared, as at start.
void resetFtpErrorFlags();

} // namespace Lib_Public

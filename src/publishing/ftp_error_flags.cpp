/*
 * Holds two program-wide flags, false at start, and clears them together.
 */
#include "publishing/ftp_error_flags.h"

namespace Lib_Public {

bool PbBErrorUploadFTP = false;
bool PbBErrorSetCurrentDirectoryFTP = false;

void resetFtpErrorFlags() {
    PbBErrorUploadFTP = false;
    PbBErrorSetCurrentDirectoryFTP = false;
}

} // namespace Lib_Public

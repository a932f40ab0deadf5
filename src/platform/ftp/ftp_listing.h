#pragma once

#include <QByteArray>
#include <optional>

#include "platform/ftp/ftp_entry.h"

namespace platform::ftp {

// One line of a LIST answer, in the Unix "ls -l" form or the DOS "MM-DD-YY  HH:MMAM" form;
// none for a line of neither form ("total 12", a blank line).
[[nodiscard]] std::optional<FtpEntry> parseListingLine(const QByteArray& line);

} // namespace platform::ftp

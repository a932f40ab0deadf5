#pragma once

#include <QString>

namespace feed {

// The generator's text of the feeds, unescaped: program, version, maker's address and the
// station's name trimmed of blanks.
[[nodiscard]] QString generatorText(const QString& stationName);

} // namespace feed

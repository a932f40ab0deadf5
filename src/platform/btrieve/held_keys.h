#pragma once

#include <QByteArray>
#include <cstdint>

#include "platform/btrieve/btrcall.h"

namespace platform::btrieve {

// Whether the value `key` (a key buffer) of unique key `keyNumber` of an open file is held for a
// record that a transaction not decided yet took away and may put back: an insert of it is
// refused with status 5 until then, so a search for a free value passes it over. As the last
// call on the file found it.
[[nodiscard]] bool keyHeldForUndo(PositionBlock& positionBlock, int16_t keyNumber,
                                  const QByteArray& key);

} // namespace platform::btrieve

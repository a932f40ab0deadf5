#pragma once

#include <QByteArray>

#include <cstdint>

namespace Lib_Data_BTRieve {

// The byte image of file `noFichier`'s record buffer: the data buffer of every engine call on
// that file. Lives for the program's life; starts filled with zero bytes.
[[nodiscard]] QByteArray& ImageBuffer(int16_t noFichier);
// True for the files that have a record buffer.
[[nodiscard]] bool ABuffer(int16_t noFichier);

} // namespace Lib_Data_BTRieve

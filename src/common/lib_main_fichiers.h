#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Main {

// Deletes one file; true only when it was deleted.
[[nodiscard]] bool File_Delete(const QString& nomFichier, int32_t flags = 0, int32_t owner = 0);

} // namespace Lib_Main

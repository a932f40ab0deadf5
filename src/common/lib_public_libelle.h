#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// The French label of a section and number ("???:Section:n:???" when unknown).
[[nodiscard]] QString Libelle(const QString& section, int32_t numero, int16_t option = 0);

} // namespace Lib_Public

#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// A text longer than its record field is refused, never cut: true after telling the user
// "Texte trop long pour ce champ : <largeur> caractères au plus." (stop icon, main caption).
[[nodiscard]] bool tooLongForField(const QString& text, int32_t width);

} // namespace Lib_Public

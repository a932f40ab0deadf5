#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// Stops and closes every sound output.
void CloseSoundRessource();

// True when the category record in the code table's buffer is active: its mark, character 622
// of its data, is "O" or "Y" in either case.
[[nodiscard]] bool EstCeQueLaCategorieEstActive();

// The display text of a track title (mode 3) or an artist name (mode 4): the text as given.
[[nodiscard]] QString ModeAffichageTitreArtiste(int16_t Mode, const QString& Texte);

} // namespace Lib_Public

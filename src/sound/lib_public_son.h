#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// Finds the external converter: the command-line one (IsNew set) or else the older one, each in
// the folder its App Paths key names or in the program-files fallback. True when one is
// installed, with Path its executable; otherwise Path holds the last path tried, IsNew is left
// and, when ShowMessage is set, the user is told.
[[nodiscard]] bool ConvertSonDetermineVersion(bool& IsNew, QString& Path, bool ShowMessage);

// Stops and closes every sound output.
void CloseSoundRessource();

// True when the category record in the code table's buffer is active: its mark, character 622
// of its data, is "O" or "Y" in either case.
[[nodiscard]] bool EstCeQueLaCategorieEstActive();

// The display text of a track title (mode 3) or an artist name (mode 4): the text as given.
[[nodiscard]] QString ModeAffichageTitreArtiste(int16_t Mode, const QString& Texte);

} // namespace Lib_Public

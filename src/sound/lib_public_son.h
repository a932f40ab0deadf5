#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// Finds the external converter: the command-line one (IsNew set) or else the older one, each in
// the folder its App Paths key names or in the program-files fallback. True when one is
// installed, with Path its executable; otherwise Path holds the last path tried, IsNew is left
// and, when ShowMessage is set, the user is told.
[[nodiscard]] bool ConvertSonDetermineVersion(bool& IsNew, QString& Path, bool ShowMessage);

// The factor of a level correction: 1 + 0.033 per unit, 0.01 when that is not above 0.
[[nodiscard]] float EnergieCoefCorrectionLevel(float Correction);

// Stops and closes every sound output.
void CloseSoundRessource();

// True when the category record in the code table's buffer is active: its mark, character 622
// of its data, is "O" or "Y" in either case.
[[nodiscard]] bool EstCeQueLaCategorieEstActive();

// The display text of a track title (mode 3) or an artist name (mode 4): the text as given.
[[nodiscard]] QString ModeAffichageTitreArtiste(int16_t Mode, const QString& text);

// The folder series of a track code's first three characters, compared exactly: "JIN" 1, "LIN"
// 2, "RUB" 3, "INF" 4, "PRE" 5, "PUB" 6, "TMP" 7, "NUM" 8, any other 0 (music).
[[nodiscard]] int16_t SerieDeRepertoire(const QString& prefix);

// The slot of a track's sound in its series as one character: the recorder table's slot when it
// names a folder, "-" as given (read as slot 0), "0" for a blank; otherwise the number after the
// code's prefix modulo the count of filled slots ("0" when none is filled).
[[nodiscard]] QString CheckDrive(int16_t NoZone, int16_t series, const QString& Lecteur,
                                 const QString& CodeMorceau);

// The folder of a slot with its trailing "\", empty when the slot holds none. A folder is made
// sure to exist once per zone and run, at its first use.
[[nodiscard]] QString DetermineDossierSon(int16_t NoZone, int16_t series, int16_t Lecteur);
// Forgets the folders made sure of, as at the start of a run.
void resetDossiersSonVerifies();

} // namespace Lib_Public

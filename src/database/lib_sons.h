#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The station sound folders of a base: for each of nine sound kinds, up to ten folders where the
// suite keeps the sounds of that kind (ZB_SYS.ini [Repertoire_Station_SSS]).
namespace Lib_Sons {

inline constexpr int kNbGenres = 9;
inline constexpr int kNbDossiersParGenre = 10;
// Codes of the kinds, in index order: music, jingles... and recordings ("NUM").
inline constexpr std::array<const char16_t*, kNbGenres> kCodesGenres = {
    u"000", u"JIN", u"LIN", u"RUB", u"INF", u"PRE", u"PUB", u"TMP", u"NUM"};

// [zone][kind][position]: folders with their trailing "\", packed from position 0; the other
// positions are empty. Filled by Lib_Site::InitGeneralSettings.
using SoundFolders = std::array<std::array<QString, kNbDossiersParGenre>, kNbGenres>;
extern std::array<SoundFolders, 8> PbSDossierSon;
// Empties the sound folders of every zone, as at start.
void resetSoundFolders();

} // namespace Lib_Sons

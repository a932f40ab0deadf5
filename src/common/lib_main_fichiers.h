#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Main {

// Does the file exist (and, with `nonVide`, is it not empty)? `appelant` names the caller.
[[nodiscard]] bool File_Exist(const QString& fichier, const QString& appelant, bool nonVide);
// Deletes the file; True only on success.
[[nodiscard]] bool File_Delete(const QString& fichier, int32_t flags = 0,
                               int32_t proprietaire = 0);
// Makes sure the folder exists, creating it level by level.
void CheckAndCreateFolder(const QString& dossier, bool signalerEchec);
// The Windows folder, without trailing "\".
QString GetWinDir();
// A shell special folder (7: the start-up folder), without trailing "\", or an empty text.
QString GetSpecialFolderLocation(int32_t csidl);

} // namespace Lib_Main

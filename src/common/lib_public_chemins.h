#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// A path split into its folder (with its trailing "\"), file title and extension (with its dot).
struct TRepFicExt {
    QString Rep;
    QString Fic;
    QString Ext;
};

// The one shared split record: every EclateRepFicExt overwrites it; read it right after the call.
extern TRepFicExt PbTRepFicExt;

// The path with a trailing "\" ("/" for FTP folders); an empty path stays empty.
QString CheckRep(const QString& pathText);
QString CheckRepFTP(const QString& pathText);
// Splits the trimmed path into PbTRepFicExt.
void EclateRepFicExt(const QString& pathText);
// The folder path cleaned of the characters a folder name cannot hold, before it is created.
QString NettoieNomDeDossier(const QString& dossier);
// True when the name may be given to the INI functions.
bool NomFichierCorrect(const QString& fileName);
// The lowest file number (1 to 255) that no open numbered file uses; traced when above 1.
int16_t CheckFreeFile(const QString& caller, bool trace);

} // namespace Lib_Public

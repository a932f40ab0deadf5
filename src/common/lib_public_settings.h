#pragma once

#include <QString>

namespace Lib_Public {

// The program's settings folder and local folder, with their trailing "\"; empty until
// NomDossierSettings has run.
extern QString PbSDossierSettings;
extern QString PbSDossierLocalProgramme;

// Sets and creates both folders and moves a general settings file of an older installation out
// of the Windows folder.
void NomDossierSettings();
// PbSDossierSettings & "TK7_Feedmill" & both parts as given ("_Positions", ".Ini").
QString NomFichierSettings(const QString& premierePartie, const QString& secondePartie);

} // namespace Lib_Public

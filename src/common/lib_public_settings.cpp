#include "common/lib_public_settings.h"

#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

QString PbSDossierSettings;
QString PbSDossierLocalProgramme;

// TODO(ini): the settings issue's full version (development folder, older settings file).
void NomDossierSettings()
{
    PbSDossierSettings = PbSDossierProgramme + u"Settings\\TK7_Feedmill\\"_s;
    PbSDossierLocalProgramme = PbSDossierProgramme + u"Local\\TK7_Feedmill\\"_s;
    Lib_Main::CheckAndCreateFolder(PbSDossierSettings, true);
    Lib_Main::CheckAndCreateFolder(PbSDossierLocalProgramme, true);
}

QString NomFichierSettings(const QString& premierePartie, const QString& secondePartie)
{
    if (PbSDossierSettings.trimmed().isEmpty()) {
        NomDossierSettings();
    }
    return PbSDossierSettings + u"TK7_Feedmill"_s + premierePartie + secondePartie;
}

} // namespace Lib_Public

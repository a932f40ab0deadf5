#include "common/lib_public_config.h"

#include <QDir>
#include <QFileInfo>

#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_globals.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

bool PbBModeFichierConfig = false;

// TODO(config): the suite configuration issue's full versions (migration, older layout).
QString DetermineDossierConfig(int16_t noBase)
{
    Q_UNUSED(noBase);
    PbBModeFichierConfig = true;
    return (PbBModeDeveloppement ? u"C:\\Brennick\\Tarvik\\"_s : PbSDossierProgramme) +
           u"Settings\\TK7_Config.ini"_s;
}

QString DetermineDossierConfig_Bases_Dossier(const QString& fichierConfig, int16_t noBase,
                                             bool baseEnPremier)
{
    Q_UNUSED(baseEnPremier);
    const QString section = u"Base_"_s + QString::number(noBase).rightJustified(2, u'0');
    QString v = Lib_Main::LectureIni(fichierConfig, section, u"Dossier_Config_Global"_s,
                                     u"C:\\Brennick\\Tarvik\\Config\\"_s);
    if (v.trimmed().isEmpty()) {
        v = Lib_Main::LectureIni(fichierConfig, u"Site"_s, u"Dossier_Config_Global"_s, QString());
    }
    return CheckRep(v);
}

QString DetermineDossierConfig_Fichier(const QString& fichierConfig, int16_t noBase)
{
    const QString v =
        Lib_Main::LectureIni(fichierConfig, u"Site"_s, u"Dossier_Config_Global"_s, QString());
    if (!v.trimmed().isEmpty()) {
        return v;
    }
    return CheckRep(Lib_Main::LectureIni(
        fichierConfig, u"Base_"_s + QString::number(noBase).rightJustified(2, u'0'),
        u"Dossier_Config_Global"_s, PbSDossierProgramme + u"Config\\"_s));
}

} // namespace Lib_Public

namespace Lib_Main {

bool CheckFolderFound(QString& dossier, bool remplacer)
{
    Q_UNUSED(remplacer);
    if (dossier.trimmed().isEmpty()) {
        return false;
    }
    const QString natif = platform::win::toNativePath(dossier);
    return QFileInfo(natif).isDir() || QDir().mkpath(natif);
}

} // namespace Lib_Main

#include "common/lib_public_settings.h"

#include "common/lib_public_globals.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

QString PbSDossierSettings;

// TODO(ini): the settings folders, their creation and the move of an older settings file.
QString NomFichierSettings(const QString& partie1, const QString& partie2) {
    if (PbSDossierSettings.trimmed().isEmpty()) {
        PbSDossierSettings = PbSDossierProgramme + u"Settings\\TK7_Feedmill\\"_s;
    }
    return PbSDossierSettings + u"TK7_Feedmill"_s + partie1 + partie2;
}

} // namespace Lib_Public

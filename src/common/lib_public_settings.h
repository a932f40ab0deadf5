#pragma once

#include <QString>

namespace Lib_Public {

// The program's settings folder with its trailing "\"; empty until first needed.
extern QString PbSDossierSettings;

// Full path of a settings file: the settings folder, "TK7_Feedmill", then both parts as given.
QString NomFichierSettings(const QString& partie1, const QString& partie2);

} // namespace Lib_Public

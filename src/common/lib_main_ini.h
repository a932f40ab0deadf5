#pragma once

#include <QString>

namespace Lib_Main {

// One INI key through the profile functions; the default when the file, section or key is missing.
QString LectureIni(const QString& fichier, const QString& section, const QString& cle,
                   const QString& defaut);
// Writes one INI key, creating file and section; true when written.
bool EcritureIni(const QString& fichier, const QString& section, const QString& cle,
                 const QString& valeur);

} // namespace Lib_Main

#pragma once

#include <QString>
#include <cstdint>

// The suite configuration file TK7_Config.ini: where it lies, its migration from the older layout
// and the configuration folder of each base.
namespace Lib_Public {

// True once DetermineDossierConfig has run: the folder functions then read a configuration file,
// before that the older Win.ini layout (section Brennick).
extern bool PbBModeFichierConfig;

// Path of TK7_Config.ini, built from the older layout when missing on systems that allow it.
// `noBase` is accepted for the callers' sake and changes nothing.
QString DetermineDossierConfig(int16_t noBase);
// Configuration folder of base `noBase` (from 1) with its trailing "\", or an empty text.
QString DetermineDossierConfig_Bases_Dossier(const QString& configFile, int16_t noBase,
                                             bool baseEnPremier = true);
// Configuration folder of the current base.
QString DetermineDossierConfig_Fichier(const QString& configFile, int16_t noBase);

} // namespace Lib_Public

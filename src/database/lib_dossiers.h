#pragma once

#include <cstdint>

// The working folders of a base, from the suite's folder file ZB_SYS.ini of its configuration
// folder: run by the options window's load for zone 0.
namespace Lib_Dossiers {

// The configuration folder of the zone's base (PbSDossierConfig) from the suite configuration;
// every blank zone takes the same folder. The first step of the options window's initialisation.
void InitGeneralConfig(int16_t noZone);

// Local, sound, upload, INI, database, log, shared and notes folders of the zone: read, turned
// local when they name a share of this computer, created where they are the program's, logged,
// then the free space of the sound drive.
void InitGeneralDossiers(int16_t noZone);

} // namespace Lib_Dossiers

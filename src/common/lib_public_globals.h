#pragma once

#include <QString>
#include <array>
#include <cstdint>

// Program-wide state that the start-up sets and every layer reads.
namespace Lib_Public {

inline constexpr int kNbZones = 8;
using ParZone = std::array<QString, kNbZones>;

// The program folder with its trailing "\", set first thing at start-up and never changed.
extern QString PbSDossierProgramme;
// Development mode: fixed folder "C:\Brennick\Tarvik\" and the key-length test box.
extern bool PbBModeDeveloppement;
// Date and time formats of the log's day bookkeeping and of the database status report.
extern QString PbSFormatDate;
extern QString PbSFormatHeure;
// 1 when the desktop theme is active.
extern int32_t PbLThemesActifs;
// True while the program sits in the notification area.
extern bool PbBHookActif;
// True once the main window has begun to unload; never reset.
extern bool PbBFermetureEnCours;
// True while the start-up splash is up and takes the step texts.
extern bool PbBMsgInitAffiche;
// True from the end of the options window's load to the end of its unload.
extern bool PbBFrmSetupCharge;
// True while the options window's load runs: changes made then mark nothing.
extern bool PbBSetupChargement;
// A setting of the general group, an FTP row, a conversion effect changed since read or saved.
extern bool PbBSetupModifGeneral;
extern bool PbBSetupModifInternet;
extern bool PbBSetupModifConvert;

// Configuration folder of each zone's base (ZB_SYS.ini, ZB_BTR.ini, ZB_PRG.ini), used as stored.
extern ParZone PbSDossierConfig;

// Folders of each zone, with their trailing "\" (the notes folder as stored).
extern ParZone PbSDossierLocal;
extern ParZone PbSDossierSonLocal;
extern ParZone PbSDossierFTPUpload;
extern ParZone PbSDossierIniLocal;
extern ParZone PbSDossierData;
extern ParZone PbSDossierPartage;
extern ParZone PbSDossierBlocNotes;
// The program's log folder, with its trailing "\".
extern QString PbSDossierLog;
// Station number of each zone (always 1 for the base in use).
extern std::array<int32_t, kNbZones> PbLNoStation;

// Puts every variable above back to its value at start, but the options window's four flags.
void resetPublicGlobals();
// The options window's four flags back to false: nothing loading, nothing changed.
void resetSetupFlags();

} // namespace Lib_Public

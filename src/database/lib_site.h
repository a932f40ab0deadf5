#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The site of the suite: its bases from TK7_Config.ini, the choice of the base in use (slot 0 for
// the rest of the run), that base's record from its TK7_Systeme.ini, and the database start.
namespace Lib_Site {

inline constexpr int kNbSlotsBase = 20;
inline constexpr int kNbStationsBase = 10;
inline constexpr int kNbGenresSons = 8;
inline constexpr int kIdentityCount = 8;

// One station's sound folders, by kind (Mus, Jin, Lin, Rub, Inf, Pre, Pub, Tmp).
struct TSonsStation {
    std::array<int16_t, kNbGenresSons> Indicateur{}; // -1 when the value began with "1:"
    std::array<QString, kNbGenresSons> Dossiers;     // may list several folders joined by ","
};

struct TStation {
    QString Lib;
    int16_t Actif = 0;
};

struct TBase {
    QString Lib;
    int16_t Actif = 0;
    int16_t NbStation = 0;
    QString DossierConfig;
    QString DossierLog;
    QString DossierHisto;
    QString DossierLogPub;
    QString DossierLocal;
    QString DossierIniLocal;
    QString DossierShared;
    QString DossierData;
    QString Backup;
    QString DossierNotes;
    QString DossierNotesSchedule;
    std::array<TSonsStation, kNbStationsBase> Sons;
    std::array<TStation, kNbStationsBase> Stations;
};

struct SiteParameters {
    int16_t NbMaxBasesUtilisees = 0;
    // The station identity: a number (57: no audio outputs) and its texts, the first of which
    // ends the main window's caption.
    int16_t identityNo = 0;
    std::array<QString, kIdentityCount> identities;
};

// Path of TK7_Config.ini.
extern QString PbSFichierConfigGlobal;
// Configuration folder of each base slot; after a choice slot 0 holds the chosen base.
extern std::array<QString, kNbSlotsBase> PbSDossierBase;
// Number of bases in use: the site's count, 1 after a choice.
extern int16_t PbINbBase;
// The chooser's answer: list position of the chosen base, -1 when abandoned, 0 once applied.
extern int16_t PbINoBase;
// The workstation's local settings folder.
extern QString PbSDossierSettingsLocal;
extern SiteParameters PbTParametresSite;
extern std::array<TBase, kNbSlotsBase> PbTBase;

// Puts the site variables above back to their values at start.
void resetSiteGlobals();

// The configuration file path and the configuration folder of every slot (`index` -1) or of one.
void InitGeneralPath(int16_t& index);
// The TK7_Systeme.ini of a slot.
[[nodiscard]] QString DetermineFichierSysteme(int16_t index);
// Count, choice of the base when there are several, and the record of the base in use with its
// folders and the database presence test.
void InitGeneralSite();
// The first station identity text ("" when none).
[[nodiscard]] QString stationIdentity();

// The database start of a base: station 1, the wanted files marked and opened.
void InitGeneralDonnees(int16_t noZone);
// Files the program needs for a zone's station.
inline constexpr std::array<int16_t, 12> kRequiredFiles = {0,  20, 21, 22, 24, 26,
                                                           27, 28, 29, 43, 44, 45};
// The station sound folders of the zone (Lib_Sons::PbSDossierSon) from its ZB_SYS.ini.
// `cancel`, the start's cancel flag, is left as it is.
void InitGeneralSettings(int16_t noZone, bool& cancel);

} // namespace Lib_Site

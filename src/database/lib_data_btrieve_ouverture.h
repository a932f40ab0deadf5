#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "database/lib_data_btrieve.h"

// Opening the database files of a base: every wanted file of a zone and station, the podcast
// files created empty first when they are missing.
namespace Lib_Data_BTRieve {

inline constexpr int16_t kSettingsFileOnly = -999;

// True once the file has been opened for the zone and station ([zone][file][station], station
// 1 to 10; index 0 unused). Never cleared: files stay open for the run.
extern PerZoneFileStation<bool> PbBBtrFichierOuvert;

// Opens every wanted file of the selection that is not open yet.
// `fileSelector`: 0 or above every file, -999 file 0 alone, another negative value the file
// of that absolute number alone. `dossier` blank: the zone's database folder. `stationSelector`
// -1: stations 1 to 10, else that station alone. False as soon as one file failed; no further
// file is tried.
[[nodiscard]] bool BTr_Ouverture(int16_t noZone, int16_t fileSelector, QString& dossier,
                                 int16_t& stationSelector);

// True when every file wanted for the zone's station is open. A start whose opening failed
// (reported once, with its cause) leaves out the steps that read the files.
[[nodiscard]] bool wantedFilesOpen(int16_t noZone);

// The zone's last opening stopped on a failure that passes without the program (no room on the
// disk, another station's transaction control file that could not be read): opens what it left,
// without a report. The status of the open that failed again, 0 once every file is open;
// nothing when the opening did not stop so (or was resumed whole already).
[[nodiscard]] std::optional<int16_t> resumeStoppedOpening(int16_t noZone);
// The folder of the zone's opening that stopped so.
[[nodiscard]] QString stoppedOpeningFolder(int16_t noZone);
// As at the program's start.
void forgetStoppedOpenings();

// Opens one file (`path` ends with the blank that ends the name for the engine), creating
// files 43 to 45 when missing. On success keeps the position block and the data length.
[[nodiscard]] bool OuvertureFichierBTrieve(int16_t noZone, int16_t fileNo, QString path,
                                           int32_t& recordLength, int32_t station, int16_t openMode,
                                           const QString& dossier);

} // namespace Lib_Data_BTRieve

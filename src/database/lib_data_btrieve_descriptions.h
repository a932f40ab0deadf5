#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Descriptions of the suite's database files (ZB_BTR.ini of each base), their names on disk and
// the creation of an empty file from its description.
namespace Lib_Data_BTRieve {

// The module that the opening and the descriptions name in their reports' sources.
inline const QString kPervasiveModule = QStringLiteral("Lib_Data_Pervasive:");

// What the opening needs of a file's description.
struct OpeningDescription {
    QString file;    // base name without extension ("VEDI043")
    QString dossier; // "O": one file per station
    int32_t recordLength = 0;
};

// ZB_BTR.ini and ZB_SYS.ini of a zone's base: its configuration folder, used as stored.
[[nodiscard]] QString descriptionsFile(int16_t noZone);
[[nodiscard]] QString systemFile(int16_t noZone);

// The file's label ("Vedi043"; file 37 shares "Vedi035"), set in PbSBtrLibelleFichier the first
// time it is asked for while blank.
QString fileLabel(int16_t noZone, int16_t fileNo);

// True for the files whose description is built in (40, 43, 44, 45).
[[nodiscard]] bool hasBuiltInDescription(int16_t fileNo);
// Writes the built-in description of file 40, 43, 44 or 45 into `section` of `iniFile`, key by
// key in the suite's order. False when the file has none or a write failed.
[[nodiscard]] bool writeBuiltInDescription(const QString& iniFile, const QString& section,
                                           int16_t fileNo);

// The lookup made by the opening for each file: label, section, built-in description written
// when missing, and the reports of a missing description. Nothing when the lookup failed.
[[nodiscard]] std::optional<OpeningDescription> findDescription(int16_t noZone, int16_t fileNo);

// The file's name for a station: the fifth character becomes 'A' + station - 1 when `dossier` is
// "O".
[[nodiscard]] QString stationFileName(const QString& file, const QString& dossier, int32_t station);

// Creates the empty file of `section` in `dossier` for `station` through the engine; `path`
// becomes the created file's path with its trailing blank. The status stays in PbIBtrStatus.
// An existing file, whatever the case of its name, is never replaced.
void CreationStructureVide(int16_t noZone, int16_t fileNo, const QString& section, QString& path,
                           const QString& dossier, int32_t station, const bool& exporter,
                           const QString& extension);

} // namespace Lib_Data_BTRieve

#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace Lib_Data_BTRieve {

// A file's description as the description file gives it (section "FIC_" and the label).
struct CreationDescription {
    QString Fichier;
    QString Dossier;
    QString Lng_Enregistrement;
    QString Lng_Page;
    QString Nb_Cle;
    std::array<QString, 8> Cle; // "POS:0001 LNG:0008 FLG:0002"
};

// The site's case rule on one key segment text: unless `caseRule` is exactly "ON", flags above
// 1024 lose 1024.
[[nodiscard]] QString applyCaseRule(const QString& segment, const QString& caseRule);

// The 160-byte create buffer: file specification, then nine key segment specifications. A number
// beyond an Integer raises Overflow (6).
[[nodiscard]] QByteArray createBuffer(const CreationDescription& description);

// Name of a created file: "Vedi" (or "FExp" for an export) over the first four characters of
// `file`, then the station's letter as stationFileName puts it.
[[nodiscard]] QString createdFileName(const QString& file, const QString& dossier, int16_t station,
                                      bool exportFile);

// Creates an empty file from a description with the engine's create call. `path` becomes the
// path of the file created, followed by the blank that ends it for the engine. Returns the
// engine status.
[[nodiscard]] int16_t createEmptyFile(CreationDescription description, const QString& caseRule,
                                      const QString& dossier, int16_t station, bool exportFile,
                                      const QString& extension, QString& path);

} // namespace Lib_Data_BTRieve

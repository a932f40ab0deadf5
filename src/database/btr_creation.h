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

// The site's case rule on one key segment text: unless `casse` is exactly "ON", flags above
// 1024 lose 1024.
[[nodiscard]] QString applyCaseRule(const QString& segment, const QString& casse);

// The 160-byte create buffer: file specification, then nine key segment specifications. A number
// beyond an Integer raises Overflow (6).
[[nodiscard]] QByteArray createBuffer(const CreationDescription& description);

// Name of a created file: "Vedi" (or "FExp" for an export) over the first four characters of
// `fichier`, then the station's letter as stationFileName puts it.
[[nodiscard]] QString createdFileName(const QString& fichier, const QString& dossier,
                                      int16_t station, bool exportFichier);

// Creates an empty file from a description with the engine's create call. `chemin` becomes the
// path of the file created, followed by the blank that ends it for the engine. Returns the
// engine status.
[[nodiscard]] int16_t createEmptyFile(CreationDescription description, const QString& casse,
                                      const QString& dossier, int16_t station, bool exportFichier,
                                      const QString& extension, QString& chemin);

} // namespace Lib_Data_BTRieve

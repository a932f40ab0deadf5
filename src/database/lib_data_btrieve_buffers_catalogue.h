#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace Lib_Data_BTRieve {

// One key segment of the catalogue.
struct TCleFichierBTR {
    int32_t Pos = 0; // 1-based
    int32_t Lng = 0;
    int32_t Flg = 0;
    bool Suite = false; // another segment of the same key follows
    int32_t Reserve = 0;
};

// One row of the catalogue of the suite's database files.
struct TStructureFichierBTR {
    QString Libelle;
    QString Fichier; // 8 characters, blank-padded
    QString Dossier; // "O" one file per station, "N" one for all
    QString Compression;
    int32_t Lng_Enregistrement = 0;
    int32_t Lng_Page = 0;
    int32_t Nb_Cle = 0;
    std::array<int32_t, 2> Reserve{};
    std::array<TCleFichierBTR, 8> Cle{};
};

extern std::array<TStructureFichierBTR, 51> PbTStructureFichierBTR;

// Fills the catalogue, row by row in file-number order.
void InitGeneralData();

} // namespace Lib_Data_BTRieve

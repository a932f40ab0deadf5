#include "database/lib_data_btrieve.h"

namespace Lib_Data_BTRieve {

// TODO(calllayer): the call layer itself; these are its tables as the opening fills them.
int16_t PbIBtrOperation = 0;
int16_t PbIBtrNoCle = 0;
int16_t PbIBtrNoFichier = 0;
QString PbSBtrCle;
int16_t PbIBtrStatus = 0;
ParZoneFichierStation<platform::btrieve::PositionBlock> PbSBtrBlocPosition{};
std::array<int16_t, kNbFichiers> PbIBtrLngEnregistrement{};
ParZoneFichierStation<int16_t> PbIBtrFichierDemande{};
ParZoneFichier<QString> PbSBtrLibelleFichier;
std::array<std::array<QString, kNbLignesHistorique>, kNbZones> PbSBtrHistorique;
bool PbBBtrTransaction = false;

} // namespace Lib_Data_BTRieve

#include "common/lib_public_globals.h"

namespace Lib_Public {

QString PbSDossierProgramme;
bool PbBModeDeveloppement = false;
QString PbSFormatDate = QStringLiteral("dd/MM/yyyy");
QString PbSFormatHeure = QStringLiteral("HH:MM:SS");
int32_t PbLThemesActifs = 0;
bool PbBHookActif = false;
bool PbBFermetureEnCours = false;
bool PbBFrmSetupCharge = false;
bool PbBMsgInitAffiche = false;

ParZone PbSDossierConfig;
ParZone PbSDossierLocal;
ParZone PbSDossierSonLocal;
ParZone PbSDossierFTPUpload;
ParZone PbSDossierIniLocal;
ParZone PbSDossierData;
ParZone PbSDossierPartage;
ParZone PbSDossierBlocNotes;
QString PbSDossierLog;
std::array<int32_t, kNbZones> PbLNoStation{};

} // namespace Lib_Public

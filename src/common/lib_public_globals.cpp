/*
 * Defines the program-wide variables with their start values and the two functions that put them
 * back. The options window's loading and change flags have a reset of their own, so resetting the
 * rest leaves them as they are.
 */
#include "common/lib_public_globals.h"

namespace Lib_Public {

QString PbSDossierProgramme;
bool PbBModeDeveloppement = false;
namespace {
const QString kFormatDate = QStringLiteral("dd/MM/yyyy");
const QString kTimeFormat = QStringLiteral("HH:MM:SS");
} // namespace

// Copies a constant defined above it in the same source, which is therefore initialised first; the
// reset uses the same constant, so both give one value.
QString PbSFormatDate = kFormatDate;
QString PbSFormatHeure = kTimeFormat;
int32_t PbLThemesActifs = 0;
bool PbBHookActif = false;
bool PbBFermetureEnCours = false;
bool PbBFrmSetupCharge = false;
bool PbBMsgInitAffiche = false;
bool PbBSetupChargement = false;
bool PbBSetupModifGeneral = false;
bool PbBSetupModifInternet = false;
bool PbBSetupModifConvert = false;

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

void resetPublicGlobals() {
    PbSDossierProgramme.clear();
    PbBModeDeveloppement = false;
    PbSFormatDate = kFormatDate;
    PbSFormatHeure = kTimeFormat;
    PbLThemesActifs = 0;
    PbBHookActif = false;
    PbBFermetureEnCours = false;
    PbBFrmSetupCharge = false;
    PbBMsgInitAffiche = false;
    // The list holds pointers so that fill() clears the real tables and not copies. A new folder
    // table must be added here.
    for (ParZone* table :
         {&PbSDossierConfig, &PbSDossierLocal, &PbSDossierSonLocal, &PbSDossierFTPUpload,
          &PbSDossierIniLocal, &PbSDossierData, &PbSDossierPartage, &PbSDossierBlocNotes}) {
        table->fill(QString());
    }
    PbSDossierLog.clear();
    PbLNoStation.fill(0);
}

void resetSetupFlags() {
    PbBSetupChargement = false;
    PbBSetupModifGeneral = false;
    PbBSetupModifInternet = false;
    PbBSetupModifConvert = false;
}

} // namespace Lib_Public

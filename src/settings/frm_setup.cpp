#include "settings/frm_setup.h"

#include "common/errors.h"
#include "common/frm_msg.h"
#include "common/lib_main_doevents.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "database/lib_dossiers.h"

using namespace Qt::StringLiterals;

FrmSetup::FrmSetup() {
    setObjectName(u"FrmSetup"_s);
    setWindowTitle(u"Options"_s);
}

void FrmSetup::Form_Load() {
    common::ErrorScope scope(u"FrmSetup:Form_Load"_s);
    scope.step([&] { InitGeneral(0); });
    if (Lib_Public::PbBMsgInitAffiche && FrmMsg::isLoaded()) {
        FrmMsg::instance()->LabelMsgInit->setText(u"Feedmill: Setup: Init: Folders"_s);
        Lib_Main::DoEvents();
    }
    scope.step([&] { InitGeneralDossiers(0); });
    Lib_Public::PbBFrmSetupCharge = true;
}

void FrmSetup::Form_Unload() {
    common::ErrorScope scope(u"FrmSetup:Form_Unload"_s);
    Lib_Public::TraceLog(-1, -1, -1, u"Unload: FrmSetup: End"_s, false, true);
    scope.step([&] {
        QString date;
        Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
    });
    Lib_Public::PbBFrmSetupCharge = false;
}

void FrmSetup::InitGeneral(int16_t NoZone) {
    common::ErrorScope scope(u"FrmSetup:InitGeneral"_s);
    scope.step([&] { Lib_Dossiers::InitGeneralConfig(NoZone); });
}

void FrmSetup::InitGeneralDossiers(int16_t NoZone) {
    common::ErrorScope scope(u"FrmSetup:InitGeneralDossiers"_s, NoZone);
    scope.step([&] { Lib_Dossiers::InitGeneralDossiers(NoZone); });
}

// Start-up steps whose subsystems come later: each keeps its place in the sequence and does the
// least its callers rely on until its subsystem is built.
#include "common/errors.h"
#include "common/lib_public_fenetres.h"
#include "database/lib_site.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/picture_box.h"
#include "records/frm_detail_donnees.h"

using namespace Qt::StringLiterals;

void Frm_Main::InitGeneralLV() {}

void Frm_Main::CreationDesObjets() {
    common::ErrorScope scope(u"Frm_Main:CreationDesObjets"_s);
    const std::array<std::pair<const std::array<platform::controls::PictureBox*, 2>*, QString>, 4>
        images{{{&ImageAdd, u"Créer"_s},
                {&ImageDel, u"Supprimer"_s},
                {&ImageDuplicate, u"Dupliquer"_s},
                {&ImageSave, u"Enregistrer"_s}}};
    for (const auto& [tableau, infobulle] : images) {
        scope.step([&] { Lib_Public::SettingsPointer(*tableau, infobulle, true, -1); });
    }
}

void Frm_Main::InitGeneralCategories(int16_t NoZone) {
    Q_UNUSED(NoZone);
}

void Frm_Main::GenereDateGMT(int16_t Index) {
    Q_UNUSED(Index);
}

void Frm_Main::fpSpreadEmission_Click(int32_t Col, int32_t Row) {
    Q_UNUSED(Col);
    Q_UNUSED(Row);
}

void Frm_Main::InitGeneralDonnees(int16_t NoZone) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralDonnees"_s, NoZone);
    scope.step([&] { Lib_Site::InitGeneralDonnees(NoZone); });
}

void Frm_Main::InitGeneralSettings(int16_t NoZone, bool& Annuler) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralSettings"_s, NoZone);
    scope.step([&] { Lib_Site::InitGeneralSettings(NoZone, Annuler); });
}

void Frm_Main::InitGeneralTableurs() {
    common::ErrorScope scope(u"Frm_Main:InitGeneralTableurs"_s);
    for (int16_t idx = 0; idx <= 1; ++idx) {
        scope.step([&] {
            // Both flags True, the system's True being -1.
            int16_t theme = -1;
            int16_t force = -1;
            FrmDetailDonnees::instance()->InitGeneralTableur(idx, theme, force);
        });
    }
    scope.step([&] { FrmDetailDonnees::instance()->ChargerDonnees(0, PvINoZone); });
}

#pragma once

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "demo_site_copy.h"
#include "error_entries.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/fp_spread.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "test_site.h"

namespace testsupport {

using platform::controls::FpSpread;
namespace mb = platform::win::mb;
using namespace Qt::StringLiterals;

// A whole start of the program on the demo site, as the main window's own tests make it.
class StartedProgram : public testsupport::TestSiteFixture {
protected:
    testsupport::SeamGuards seams;
    void SetUp() override {
        Lib_Main::resetFolderMemory();
        // An earlier start in this process left its files marked open: this one opens its own.
        Lib_Data_BTRieve::PbBBtrFichierOuvert = {};
        Lib_Data_BTRieve::PbIBtrFichierDemande = {};
        clearLog();
        Lib_Public::PbBFermetureEnCours = false;
        Lib_Public::PbBFrmSetupCharge = false;
        Lib_Public::PbSDossierLog.clear();
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        Lib_Public::PbSDossierSettings.clear();
        // A tick counter that moves 10 ms at every reading: waits end without real time.
        seams.set(&platform::win::clock::setTickSource, [this] { return m_tick += 10; });
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            questions << r.prompt;
            titles << r.title;
            return answer;
        });
        ASSERT_EQ(testsupport::buildDemoSite(), QString());
        main = Frm_Main::instance();
        main->Form_Initialize();
        main->Form_Load();
        shows = main->fpSpreadEmission;
        episodes = main->fpSpreadArticle;
    }

    void TearDown() override {
        if (Frm_Main::isLoaded() && !Frm_Main::instance()->isUnloaded()) {
            answer = mb::vbYes;
            Frm_Main::instance()->Unload(1);
        }
        Lib_Public::PbBFermetureEnCours = false;
        Lib_Public::PbBFrmSetupCharge = false;
        clearLog();
    }

    static void callInitGeneralTableur(int16_t idx) {
        int16_t theme = -1;
        int16_t force = -1;
        FrmDetailDonnees::instance()->InitGeneralTableur(idx, theme, force);
    }

    QStringList questions;
    QStringList titles;
    int32_t answer = mb::vbNo;
    uint32_t m_tick = 1000;
    Frm_Main* main = nullptr;
    FpSpread* shows = nullptr;
    FpSpread* episodes = nullptr;
};

} // namespace testsupport

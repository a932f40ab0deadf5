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
#include "platform/controls/fp_spread.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "test_site.h"

class Frm_Main;

namespace testsupport {

using platform::controls::FpSpread;
namespace mb = platform::win::mb;
using namespace Qt::StringLiterals;

// A whole start of the program on the demo site, as the main window's own tests make it.
class StartedProgram : public testsupport::TestSiteFixture {
protected:
    testsupport::SeamGuards seams;
    // Starts the program on the demo site (started_program.cpp: only it sees the whole window).
    void SetUp() override;
    // Unloads the window when the test left it loaded.
    void TearDown() override;

    static void initGeneralTableur(int16_t idx) {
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

/*
 * Checks that resetProgramLayer brings the program's global state back to its start values, so
 * that one test cannot influence the next. One test changes groups of globals and looks at them
 * after the reset, another checks the list of resets itself, and the last leaves a window loaded
 * with an unsaved change and expects it to be gone. The state is shared by the whole process, so
 * each check first makes sure that there was something to reset.
 */
#include <QPointer>
#include <QSet>
#include <functional>

#include <gtest/gtest.h>

#include "colourpicker/gradient_renderers.h"
#include "common/form_instance.h"
#include "common/lib_public_globals.h"
#include "feed/flux.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/program_reset.h"
#include "mainwindow/systeme_systray.h"
#include "platform/win/msgbox.h"
#include "publishing/ftp_error_flags.h"
#include "records/carte_detail.h"
#include "records/record_identity.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "settings/niveau_sortie.h"
#include "sound/lib_directx.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

class ProgramResetTest : public testsupport::TestSiteFixture {
protected:
    // Windows that read their folders start from a program folder of this site.
    void SetUp() override { Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s; }
};

// Each piece of program state that a test may leave behind, moved away from its start value,
// then checked back at it.
TEST_F(ProgramResetTest, EveryModuleValueIsBackAsAtStart) {
    // The two functions take no arguments because they work on globals. atStart is used twice,
    // before the reset to prove that dirty had an effect and after it to prove that the reset
    // undid it.
    struct Case {
        const char* name;
        std::function<void()> dirty;
        std::function<bool()> atStart;
    };
    const Case kCases[] = {
        {"setup flags",
         [] {
             Lib_Public::PbBSetupChargement = true;
             Lib_Public::PbBSetupModifGeneral = true;
             Lib_Public::PbBSetupModifInternet = true;
             Lib_Public::PbBSetupModifConvert = true;
         },
         [] {
             return !Lib_Public::PbBSetupChargement && !Lib_Public::PbBSetupModifGeneral &&
                    !Lib_Public::PbBSetupModifInternet && !Lib_Public::PbBSetupModifConvert;
         }},
        {"output levels", [] { Lib_Public::PbTNiveauSortie[7].Niveau2 = -40.0f; },
         [] { return Lib_Public::PbTNiveauSortie[7].Niveau2 == 0.0f; }},
        {"look",
         [] {
             Lib_Look::PbLStyleLook = 17;
             Lib_Look::PbLCadreLook = 1;
         },
         [] { return Lib_Look::PbLStyleLook == 0 && Lib_Look::PbLCadreLook == 0; }},
        {"main window members",
         [] {
             Frm_Main::PbSLigneCommande = u"/veille=true"_s;
             Frm_Main::PbBQuitterConfirme = true;
             Frm_Main::PbLHauteurBordure = 420;
             Frm_Main::PbBEmissionModifiee = true;
             Frm_Main::PbBArticleModifie = true;
             // The start value here is -1 for both entries, not 0, so a reset that merely zeroed
             // the array would fail this case.
             Frm_Main::PbLNoLigneCourante = {3, 4};
             // Entry 1 and not entry 0, so a reset that only handled the first element would be
             // noticed.
             Frm_Main::PbTInitDetail[1] = {.EnCours = true, .NoLigne = 5};
         },
         [] {
             return Frm_Main::PbSLigneCommande.isEmpty() && !Frm_Main::PbBQuitterConfirme &&
                    Frm_Main::PbLHauteurBordure == 0 && !Frm_Main::PbBEmissionModifiee &&
                    !Frm_Main::PbBArticleModifie &&
                    Frm_Main::PbLNoLigneCourante == std::array<int32_t, 2>{-1, -1} &&
                    !Frm_Main::PbTInitDetail[1].EnCours && Frm_Main::PbTInitDetail[1].NoLigne == 0;
         }},
        {"standby",
         [] {
             Systeme_SysTray::PbBEnVeille = true;
             Lib_Public::PbTIconeNotification.tip = u"Feedmill"_s;
         },
         [] {
             return !Systeme_SysTray::PbBEnVeille && Lib_Public::PbTIconeNotification.tip.isEmpty();
         }},
        {"cells and records shown",
         [] {
             records::shownCells(1) = {u"ART00001"_s};
             records::shownIdentity(0).recordId = 3;
             // The row is inserted under its code as key, so atStart has to find the whole map
             // empty, not just a blank record.
             records::rowIdentities(1).insert(u"ART00001"_s,
                                              {.recordId = 7, .created = {}, .show = {}});
         },
         [] {
             return records::shownCells(1).isEmpty() && records::shownIdentity(0).recordId == 0 &&
                    records::rowIdentities(1).isEmpty();
         }},
        {"feed record",
         [] {
             PbTFlux.Titre = u"Émission"_s;
             PbTFlux.NbArticles = 2;
         },
         [] { return PbTFlux.Titre.isEmpty() && PbTFlux.NbArticles == 0; }},
        {"audio outputs",
         [] {
             Lib_DirectX::PbTLecteurDirectX[8].Ouvert = true;
             // Like player 8 above, an element far from the start of its array stands for the
             // rest; the other elements are not looked at.
             Lib_DirectX::PbBPeripheriqueIndisponible[31] = true;
             Lib_DirectX::PbFVersionVEDeride = 7.0f;
         },
         [] {
             return !Lib_DirectX::PbTLecteurDirectX[8].Ouvert &&
                    !Lib_DirectX::PbBPeripheriqueIndisponible[31] &&
                    Lib_DirectX::PbFVersionVEDeride == 0.0f;
         }},
        {"FTP error flags",
         [] {
             Lib_Public::PbBErrorUploadFTP = true;
             Lib_Public::PbBErrorSetCurrentDirectoryFTP = true;
         },
         [] {
             return !Lib_Public::PbBErrorUploadFTP && !Lib_Public::PbBErrorSetCurrentDirectoryFTP;
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.dirty();
        // Without this a dirty function that changed nothing would let the case pass. For the
        // look, style 17 makes atStart false here, and only a return to 0 makes it true below. One
        // changed value is enough, since atStart joins its conditions with "and"; after the reset
        // all of them must hold.
        ASSERT_FALSE(c.atStart());
        // The whole layer is reset for every case, not only the module concerned, so the next case
        // begins without the values this one changed.
        program::resetProgramLayer();
        EXPECT_TRUE(c.atStart());
    }
}

TEST_F(ProgramResetTest, ListNamesEachModuleOnceWithItsReset) {
    QSet<QString> seen;
    // The lookup has to come before the insertion, otherwise each name would count as its own
    // duplicate.
    for (const program::ModuleReset& r : program::programLayerResets()) {
        EXPECT_NE(r.reset, nullptr) << r.module.toString().toStdString();
        EXPECT_FALSE(seen.contains(r.module.toString())) << r.module.toString().toStdString();
        seen.insert(r.module.toString());
    }
    // A sample of modules that must be listed; others may be added without touching this test.
    for (const QString& module : {u"Frm_Main"_s, u"PbTFlux"_s, u"windows"_s, u"Lib_DirectX"_s}) {
        EXPECT_TRUE(seen.contains(module)) << module.toStdString();
    }
}

// A window left loaded with a changed setting is unloaded and destroyed without a question.
TEST_F(ProgramResetTest, WindowsGoWithoutAQuestion) {
    QStringList questions;
    // Any message box would be recorded and answered with No instead of waiting for a user. The
    // list is declared before the guard because the answerer holds a reference to it and must not
    // outlive it.
    testsupport::SeamGuard boxes(&platform::win::setMsgBoxAnswerer,
                                 [&](const platform::win::MsgBoxRequest& r) {
                                     questions << r.prompt;
                                     return platform::win::mb::vbNo;
                                 });
    // A QPointer becomes null when its object is destroyed, which tells a destroyed window from
    // one that is merely hidden or unregistered. No events are processed before the check, so a
    // deletion left to the event loop would not be enough.
    QPointer<FrmSetup> setup = FrmSetup::instance();
    // Marks the general settings as changed, the state in which closing the window could raise a
    // question.
    Lib_Public::PbBSetupModifGeneral = true;
    ASSERT_FALSE(common::loadedForms().isEmpty());

    program::resetProgramLayer();

    EXPECT_TRUE(common::loadedForms().isEmpty());
    EXPECT_FALSE(FrmSetup::isLoaded());
    EXPECT_TRUE(setup.isNull());
    EXPECT_EQ(questions, QStringList());
}

} // namespace

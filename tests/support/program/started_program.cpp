#include "started_program.h"

#include "mainwindow/frm_main.h"

namespace testsupport {

void StartedProgram::SetUp() {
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

void StartedProgram::TearDown() {
    if (Frm_Main::isLoaded() && !Frm_Main::instance()->isUnloaded()) {
        answer = mb::vbYes;
        Frm_Main::instance()->Unload(1);
    }
    Lib_Public::PbBFermetureEnCours = false;
    Lib_Public::PbBFrmSetupCharge = false;
    clearLog();
}

} // namespace testsupport

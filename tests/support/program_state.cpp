/*
 * Puts the state that modules keep for the whole process back between tests, in one fixed order.
 * Test replacements go first, then the layers above the database through resetUpperLayers, then
 * the platform, common and database modules. Because the upper layers go before the lower ones,
 * whatever their unloading writes below is wiped by the resets that follow. A module that gains
 * state or a replaceable service needs its reset added in the matching group.
 */
#include "program_state.h"

#include "common/frm_debug_ecran.h"
#include "common/frm_input_box.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_erreurs.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "common/program_end.h"
#include "common/refused_writes.h"
#include "database/frm_select_base.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_site.h"
#include "database/lib_sons.h"
#include "platform/audio/audio_component.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/notify_icon.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/system_fonts.h"
#include "platform/converter/scripting.h"
#include "platform/ftp/ftp_replacement.h"
#include "platform/tags/tag_file_writes.h"
#include "platform/tags/tag_journal.h"
#include "platform/win/clock.h"
#include "platform/win/file_system.h"
#include "platform/win/msgbox.h"
#include "platform/win/network.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/profile.h"
#include "platform/win/session_end.h"
#include "platform/win/sysinfo.h"

namespace testsupport {

void resetProgramState() {
    // Seams first, so that no reset below reaches a test's replacement.
    platform::win::clock::setNowSource({});
    // An empty function takes the replacement out. Replacements can capture a fixture, as the tick
    // source of StartedProgram captures `this`, and one left in place would be called after that
    // fixture is gone.
    platform::win::clock::setTickSource({});
    platform::win::clock::setUptimeSource({});
    platform::win::setOsVersionSource({});
    platform::win::setInterfaceAddressSource({});
    platform::win::setMsgBoxAnswerer({});
    platform::win::setFileDialogAnswerer({});
    platform::btrieve::setEngineForTests({});
    platform::audio::setComponentForTests(nullptr);
    platform::tags::setChangeStepWatcher({});
    // A plain switch rather than a function, so it is set back to false by hand, as
    // setImagesFailForTests is further down.
    platform::tags::setSavesInPlace(false);
    platform::tags::setSettledChangeReporter({});
    FrmInputBox::setAnswerer({});
    FrmSelectBase::setAnswererForTests({});
    FrmSelectBase::setWindowLook({});
    Lib_Data_BTRieve::setSleeperForTests({});
    Lib_Public::setEndProgramNowForTests({});
    Lib_Public::setStationIdentitySource({});
    // A session end that an earlier test asked for must not close this test's boxes.
    platform::win::SessionEnd::resetForTests();
    // The program's windows and modules next: their unloads still find the lower layers' state.
    resetUpperLayers();

    // The platform's caches and tables: left alone, they could answer the next test with files,
    // processes or folders of the previous one.
    platform::win::profile::resetCache();
    platform::win::resetMsgBoxOwner();
    platform::win::resetProcessTable();
    platform::converter::resetScripting();
    platform::controls::setNotificationAreaForTests({});
    platform::controls::resetNotifyIcons();
    platform::controls::PictureBox::setImagesFailForTests(false);
    platform::controls::resetDesignFonts();
    platform::win::fs::resetFileNumbers();
    platform::win::forgetFolderListings();
    platform::ftp::forgetFoldersSaid();
    platform::btrieve::resetEngine();

    Lib_Main::resetFolderMemory();
    Lib_Main::resetFolderChecks();
    common::resetRefusedWrites();
    common::resetLogState();
    // Unloaded only when it exists, and before the public globals are reset, so that anything its
    // unload changes in them is put back too.
    if (FrmDebugEcran::isLoaded()) {
        FrmDebugEcran::unload();
    }
    Lib_Public::resetErrorRecord();
    Lib_Public::resetPublicGlobals();
    Lib_Public::resetSettingsFolders();

    // The database modules come last, after both the windows that use them and the engine beneath
    // them have been reset.
    Lib_Data_BTRieve::resetCallLayer();
    Lib_Site::resetSiteGlobals();
    Lib_Sons::resetSoundFolders();
}

} // namespace testsupport

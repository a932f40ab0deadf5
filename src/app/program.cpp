#include "program.h"

#include <QApplication>

#include "common/lib_public_log.h"
#include "common/program_end.h"
#include "common/program_hooks.h"
#include "database/frm_select_base.h"
#include "database/lib_site.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/system_fonts.h"
#include "platform/win/session_end.h"

int runProgram() {
    QApplication::setApplicationName(QStringLiteral("Feedmill"));
    // The main window's unload ends the program, not the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    // Once, before any window: Qt's dialogs in French, and the fonts the windows were made for.
    platform::controls::installFrenchTranslation();
    platform::controls::installDesignFonts();
    // Caught before anything runs: a signal at any moment of the start ends it in order.
    platform::win::SessionEnd* sessionEnd = platform::win::SessionEnd::install();
    // A display that goes away ends the program at once; what waited is said all the same.
    Lib_Public::installEndOnLostDisplay();

    common::installProgramHooks();
    // The base chooser sits below the look in the layers: the look is handed to it here.
    FrmSelectBase::setWindowLook(&Lib_Look::LookFenetre);
    // The log's header names the station as the site set-up gives it.
    Lib_Public::setStationIdentitySource(&Lib_Site::stationIdentity);

    Frm_Main* main = Frm_Main::instance();
    if (sessionEnd != nullptr) {
        // The unload waits for the running code (the window load included) to return.
        QObject::connect(sessionEnd, &platform::win::SessionEnd::sessionEnding, main, [] {
            if (Frm_Main::isLoaded()) {
                Frm_Main::instance()->Unload(2);
            }
        });
    }
    main->Form_Initialize();
    main->Form_Load();
    if (!main->isUnloaded()) {
        if (!main->unloadRequested() && !platform::win::SessionEnd::ending()) {
            main->show();
        }
        // An unload asked for during the load runs from here, once the load has returned.
        QApplication::exec();
    }
    Lib_Public::writeLogAtEnd();
    return 0;
}

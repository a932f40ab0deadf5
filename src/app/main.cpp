#include <QApplication>

#include "common/program_hooks.h"
#include "database/frm_select_base.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main.h"
#include "platform/win/session_end.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Feedmill"));
    // The main window's unload ends the program, not the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);

    common::installProgramHooks();
    // The base chooser sits below the look in the layers: the look is handed to it here.
    FrmSelectBase::setLookFenetre(&Lib_Look::LookFenetre);

    Frm_Main* main = Frm_Main::instance();
    if (auto* sessionEnd = platform::win::SessionEnd::install()) {
        QObject::connect(sessionEnd, &platform::win::SessionEnd::sessionEnding, main, [] {
            if (Frm_Main::isLoaded()) {
                Frm_Main::instance()->Unload(2);
            }
        });
    }
    main->Form_Initialize();
    main->Form_Load();
    if (main->isUnloaded()) {
        return 0;
    }
    main->show();
    return QApplication::exec();
}

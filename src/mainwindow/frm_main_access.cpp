#include "mainwindow/frm_main_access.h"

#include "mainwindow/frm_main.h"

namespace mainwindow {

void startMainWindow() {
    Frm_Main* main = Frm_Main::instance();
    main->Form_Initialize();
    main->Form_Load();
}

bool mainWindowLoaded() {
    return Frm_Main::isLoaded();
}

template <typename Facet> Facet& mainWindow() {
    return *Frm_Main::instance();
}

template Frm_MainPages& mainWindow<Frm_MainPages>();
template Frm_MainFeed& mainWindow<Frm_MainFeed>();
template Frm_MainSound& mainWindow<Frm_MainSound>();
template Frm_MainRecords& mainWindow<Frm_MainRecords>();
template Frm_MainPublishing& mainWindow<Frm_MainPublishing>();

} // namespace mainwindow

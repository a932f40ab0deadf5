/*
 * Passes calls from code that does not know Frm_Main on to the single window instance.
 * startMainWindow must run Form_Initialize before Form_Load.
 */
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

QString mainWindowTitle() {
    // Asks isLoaded first, because instance() would load the window just to read its title.
    return Frm_Main::isLoaded() ? Frm_Main::instance()->windowTitle() : QString();
}

platform::audio::AudioComponent& Amp3dj1(int16_t Index) {
    return Frm_Main::Amp3dj1(Index);
}

void GestionClavier(int16_t KeyCode, int16_t Shift, int16_t& KeysUsed, bool& SendUdp) {
    Frm_Main::instance()->GestionClavier(KeyCode, Shift, KeysUsed, SendUdp);
}

template <typename Facet> Facet& mainWindow() {
    return *Frm_Main::instance();
}

// The template's body is in this file, so only the facets listed here link; a new facet needs its
// own line.
template Frm_MainPages& mainWindow<Frm_MainPages>();
template Frm_MainFeed& mainWindow<Frm_MainFeed>();
template Frm_MainSound& mainWindow<Frm_MainSound>();
template Frm_MainRecords& mainWindow<Frm_MainRecords>();
template Frm_MainPublishing& mainWindow<Frm_MainPublishing>();

} // namespace mainwindow

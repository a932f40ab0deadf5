#pragma once

// The loaded main window seen through one of its facets, for code that needs only that facet:
// it includes the facet's header and this one, not the whole window's.
//   Frm_MainPages& pages = mainwindow::mainWindow<Frm_MainPages>();
namespace mainwindow {

// Loads the main window and runs its start-up (Form_Initialize, then Form_Load), as main() does.
void startMainWindow();
// Whether the main window is loaded.
[[nodiscard]] bool mainWindowLoaded();
// The main window as its facet `Facet`; loads it on first use, as Frm_Main::instance() does.
template <typename Facet> Facet& mainWindow();

} // namespace mainwindow

#pragma once

// The loaded main window seen through one of its facets, for code that needs only that facet:
// it includes the facet's header and this one, not the whole window's.
//   Frm_MainPages& pages = mainwindow::mainWindow<Frm_MainPages>();
#include <QString>
#include <cstdint>

namespace platform::audio {
class AudioComponent;
}

namespace mainwindow {

// The main window's name before its procedures' in their reports ("Frm_Main:Form_Load").
inline const QString kMainWindowModule = QStringLiteral("Frm_Main:");

// Loads the main window and runs its start-up (Form_Initialize, then Form_Load), as main() does.
void startMainWindow();
// Whether the main window is loaded.
[[nodiscard]] bool mainWindowLoaded();
// The main window's title when it is loaded, else an empty text (captions of message boxes).
[[nodiscard]] QString mainWindowTitle();
// The main window's audio component of output `Index`, as Frm_Main::Amp3dj1.
platform::audio::AudioComponent& Amp3dj1(int16_t Index);
// Hands a key to the loaded main window's GestionClavier.
void GestionClavier(int16_t KeyCode, int16_t Shift, int16_t& KeysUsed, bool& SendUdp);
// The main window as its facet `Facet`; loads it on first use, as Frm_Main::instance() does.
template <typename Facet> Facet& mainWindow();

} // namespace mainwindow

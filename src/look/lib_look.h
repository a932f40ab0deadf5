#pragma once

#include <cstdint>

class QWidget;

// The window look: a style number chosen at start-up picks the skin and the background colours
// that every window takes.
namespace Lib_Look {

// The look style, 0 to 20, and its frame flag (1: the bottom buttons of the main window, the
// options window and the tag editor sit 30 twips higher). Both 0 until InitGeneralLook sets them.
extern int32_t PbLStyleLook;
extern int32_t PbLCadreLook;
// Both back to 0, as before InitGeneralLook.
void resetLook();

// Chooses the style (-1: from the registry, 17 when none is stored), loads its skin and applies
// it to the main window.
void InitGeneralLook(int32_t Style);
// Gives the window the current style's colours by control type (every window's load passes 1;
// 0 gives near white).
void LookFenetre(QWidget* window, int32_t mode);

} // namespace Lib_Look

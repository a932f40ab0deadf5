#pragma once

#include <cstdint>

class QWidget;

// The window look: the style's skin and background colours applied to every window.
namespace Lib_Look {

// The frame flag of the look style: 1 places the bottom row of buttons 30 twips higher.
extern int32_t PbLCadreLook;

// Reads the look style and applies its skin (-1: every window).
void InitGeneralLook(int16_t index);
// Applies the current look style to a window and its controls (every window's load passes 1).
void LookFenetre(QWidget* fenetre, int16_t mode);

} // namespace Lib_Look

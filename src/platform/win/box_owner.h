#pragma once

class QWidget;

namespace platform::win {

// The program's main window, which takes the boxes of hidden windows: a box whose owner is
// closed but still loaded (the options window) opens on the main window while that is shown,
// not where the hidden window was. Forgotten by resetMsgBoxOwner().
void setMainBoxOwner(QWidget* window);

} // namespace platform::win

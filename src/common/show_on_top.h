#pragma once

class QWidget;

namespace common {

// Shows a window modeless above its owner: the owner's window system window becomes its
// transient parent, so it stays in front of the owner and is brought forward. Without an owner
// it is only shown and brought forward.
void showOnTop(QWidget* form, QWidget* owner);

} // namespace common

/*
 * Has winId() create each native window before linking them, because windowHandle() can be null
 * until then.
 */
#include "common/show_on_top.h"

#include <QWidget>
#include <QWindow>

namespace common {

void showOnTop(QWidget* form, QWidget* owner) {
    form->winId();
    if (owner != nullptr) {
        owner->winId();
        form->windowHandle()->setTransientParent(owner->windowHandle());
    }
    form->show();
    form->raise();
    form->activateWindow();
}

} // namespace common

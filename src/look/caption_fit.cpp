#include "look/caption_fit.h"

#include <QCheckBox>
#include <QRadioButton>
#include <algorithm>

namespace Lib_Look {
namespace {

// The free space on each side of `control` on its row: up to the nearest visible sibling that
// shares some of its height, or the inside of the parent's border (a framed panel's line).
struct RowRoom {
    int left;
    int right;
};

RowRoom roomOf(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    const QRect g = control->geometry();
    const QRect inside = parent->contentsRect();
    RowRoom room{g.left() - inside.left(), inside.right() - g.right()};
    for (const QObject* o : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(o);
        if (sibling == nullptr || sibling == control || sibling->isHidden() ||
            sibling->isWindow()) {
            continue;
        }
        const QRect s = sibling->geometry();
        if (s.bottom() < g.top() || s.top() > g.bottom()) {
            continue;
        }
        if (s.left() > g.right()) {
            room.right = std::min(room.right, s.left() - 1 - g.right());
        } else if (s.right() < g.left()) {
            room.left = std::min(room.left, g.left() - 1 - s.right());
        }
    }
    room.left = std::max(room.left, 0);
    room.right = std::max(room.right, 0);
    return room;
}

} // namespace

void widenToCaption(QWidget* control) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button == nullptr || button->text().isEmpty() || button->parentWidget() == nullptr ||
        (qobject_cast<QCheckBox*>(button) == nullptr &&
         qobject_cast<QRadioButton*>(button) == nullptr)) {
        return;
    }
    const int lack = button->sizeHint().width() - button->width();
    if (lack <= 0) {
        return;
    }
    // Rightwards first, where the caption runs; then leftwards into what is free there.
    const RowRoom room = roomOf(button);
    const int right = std::min(lack, room.right);
    const int left = std::min(lack - right, room.left);
    button->setGeometry(button->x() - left, button->y(), button->width() + right + left,
                        button->height());
}

} // namespace Lib_Look

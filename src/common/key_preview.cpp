/*
 * Shows a window's key presses and releases to two handlers before the widgets get them, and turns
 * Qt modifiers and keys into system codes. KeyPreview sets itself as event filter on the window
 * and its widget tree, then on children as they are added. Its eventFilter lets every event go on
 * and keeps the last key in m_seen, to know a key on its way up from a child.
 */
#include "common/key_preview.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace common {

int16_t shiftMask(Qt::KeyboardModifiers modifiers) {
    return static_cast<int16_t>((modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
                                (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
                                (modifiers.testFlag(Qt::AltModifier) ? 4 : 0));
}

int16_t keyCode(int k) {
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9) ||
        k == Qt::Key_Space) {
        return static_cast<int16_t>(k);
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) {
        // F5 lies 4 after F1, so it gives 112 + 4 = 116.
        return static_cast<int16_t>(112 + (k - Qt::Key_F1));
    }
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return static_cast<int16_t>(k & 0x7FFF);
    }
}

KeyPreview::KeyPreview(QWidget* window, Handler keyDown, Handler keyUp)
    : QObject(window)
    , m_keyDown(std::move(keyDown))
    , m_keyUp(std::move(keyUp)) {
    watch(window);
}

// Stops at objects that are not widgets; the cast to QWidget in eventFilter relies on that.
void KeyPreview::watch(QObject* object) {
    if (!object->isWidgetType()) {
        return;
    }
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        watch(child);
    }
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ChildAdded) {
        watch(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) {
        return false;
    }
    // A window owned by this one (a child with its own window) previews its own keys.
    if (static_cast<QWidget*>(watched)->window() != parent()) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Seen seen{.event = event,
                    .parent = watched->parent(),
                    .type = static_cast<int>(type),
                    .key = key->key(),
                    .timestamp = key->timestamp()};
    // Evens out the parents, so that only event, type, key and timestamp are compared. A key
    // ignored by a control directly in the window was stored with the window as parent; when the
    // window gets it, watched is that parent and the handler is skipped.
    Seen passedOn = m_seen;
    passedOn.parent = seen.parent;
    const bool fromChild = m_seen.parent == watched && passedOn == seen;
    // Stored for a repeated key too, so that it is still recognised one parent further up.
    m_seen = seen;
    if (!fromChild) {
        const Handler& handler = type == QEvent::KeyPress ? m_keyDown : m_keyUp;
        if (handler) {
            handler(key->key(), shiftMask(key->modifiers()));
        }
    }
    return false;
}

} // namespace common

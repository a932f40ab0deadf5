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

KeyPreview::KeyPreview(QWidget* window, Handler keyDown, Handler keyUp)
    : QObject(window)
    , m_keyDown(std::move(keyDown))
    , m_keyUp(std::move(keyUp)) {
    watch(window);
}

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
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Seen seen{.event = event,
                    .parent = watched->parent(),
                    .type = static_cast<int>(type),
                    .key = key->key(),
                    .timestamp = key->timestamp()};
    Seen passedOn = m_seen;
    passedOn.parent = seen.parent;
    const bool fromChild = m_seen.parent == watched && passedOn == seen;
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

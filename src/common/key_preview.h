#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

class QKeyEvent;
class QWidget;

namespace common {

// The key event's Shift (1), Ctrl (2) and Alt (4) as the system's shift mask.
int16_t shiftMask(Qt::KeyboardModifiers modifiers);
// A key as the system's key code: letters and digits are their upper-case character codes, F1 is
// 112; a key without a code passes Qt's, cut to 15 bits.
int16_t keyCode(int qtKey);

// The system's key preview: the window's KeyDown and KeyUp see every key of the window and of
// its controls (present and added later) before the control does, once per key even when the
// control passes the key on to the window. Owned by the window.
class KeyPreview : public QObject {
public:
    using Handler = std::function<void(int keyCode, int16_t shift)>;
    KeyPreview(QWidget* window, Handler keyDown, Handler keyUp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);

    Handler m_keyDown;
    Handler m_keyUp;
    // The key last seen and the parent of the widget that saw it: a key that a control does not
    // take goes on to that parent, and must not reach the window's handler twice.
    struct Seen {
        const QEvent* event = nullptr;
        const QObject* parent = nullptr;
        int type = 0;
        int key = 0;
        quint64 timestamp = 0;
        bool operator==(const Seen&) const = default;
    } m_seen;
};

} // namespace common

#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

// The notification-area icon and the window messages it sends, in place of the system's
// Shell_NotifyIcon and window subclassing.
namespace platform::controls {

// Mouse messages that the notification area passes in the callback message's lParam.
inline constexpr uint32_t kMouseLeftDown = 513;
inline constexpr uint32_t kMouseLeftDoubleClick = 515;
inline constexpr uint32_t kMouseRightDown = 516;
inline constexpr uint32_t kMouseRightUp = 517;

// A window procedure: what a window does with a message sent to it.
using WindowProcedure = intptr_t (*)(QWidget* window, uint32_t message, intptr_t wParam,
                                     intptr_t lParam);
// The procedure of a window that nobody replaced: it does nothing and answers 0.
intptr_t defaultWindowProcedure(QWidget* window, uint32_t message, intptr_t wParam,
                                intptr_t lParam);
// Replaces the window's procedure and returns the one it had.
WindowProcedure setWindowProcedure(QWidget* window, WindowProcedure procedure);
WindowProcedure windowProcedure(const QWidget* window);
// Sends a message to a window: its current procedure handles it.
intptr_t sendMessage(QWidget* window, uint32_t message, intptr_t wParam, intptr_t lParam);

// Operations and flags of the icon call.
inline constexpr uint32_t kIconAdd = 0;
inline constexpr uint32_t kIconModify = 1;
inline constexpr uint32_t kIconDelete = 2;
inline constexpr uint32_t kIconFlagMessage = 1;
inline constexpr uint32_t kIconFlagIcon = 2;
inline constexpr uint32_t kIconFlagTip = 4;

// One icon: the window that owns it and receives its messages, its identifier within that
// window, the message it sends, its picture and its tip.
struct NotifyIconData {
    QPointer<QWidget> window;
    intptr_t id = 0;
    uint32_t flags = 0;
    uint32_t callbackMessage = 0;
    QIcon icon;
    QString tip;
};

// Adds, changes or deletes an icon; false when the operation cannot be done (an icon added
// twice, one deleted that is not there, no notification area).
bool notifyIcon(uint32_t operation, const NotifyIconData& data);
// The icons in the notification area now, in the order they were added.
QList<NotifyIconData> notifyIcons();
// Whether the desktop has a notification area at all.
bool notificationAreaAvailable();
// The mouse on an icon: its window receives the icon's callback message with the icon's
// identifier and the mouse message. The notification area calls it; so do tests.
void mouseOnIcon(const QWidget* window, intptr_t id, uint32_t mouseMessage);

// Where the icons are shown: the desktop's notification area, or a test's stand-in.
class NotificationArea {
public:
    virtual ~NotificationArea() = default;
    virtual bool available() const = 0;
    virtual void show(const NotifyIconData& data) = 0;
    virtual void hide(const NotifyIconData& data) = 0;
};
// Replaces the desktop's area (nothing: back to the desktop's).
void setNotificationAreaForTests(std::shared_ptr<NotificationArea> area);

// Removes every icon and window procedure, as at start.
void resetNotifyIcons();

} // namespace platform::controls

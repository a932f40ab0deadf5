/*
 * Keeps the program's notification icons and window procedures in one shared State and passes
 * window messages between them. notifyIcon changes the icon list first and then has the current
 * NotificationArea show or hide the result. A click travels the other way: the tray icon's signal
 * calls mouseOnIcon, which finds the icon and sends its callback message to the owner's window
 * procedure. The desktop area is created when first needed, unless a replacement was set before.
 */
#include "platform/controls/notify_icon.h"

#include <QHash>
#include <QSystemTrayIcon>
#include <algorithm>
#include <map>

namespace platform::controls {
namespace {

// An identifier counts only within its window, so two windows may both have an icon 1.
bool sameIcon(const NotifyIconData& a, const QWidget* window, intptr_t id) {
    return a.window == window && a.id == id;
}

// The desktop's notification area: one QSystemTrayIcon per icon, whose clicks come back as the
// icon's messages.
class DesktopNotificationArea : public NotificationArea {
public:
    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void show(const NotifyIconData& data) override {
        // The first call for an icon leaves an empty slot here, which is filled below. Later calls
        // find the tray icon and only refresh it, so the signal is connected once and a click is
        // not reported twice.
        auto& tray = m_icons[key(data)];
        if (!tray) {
            tray = std::make_unique<QSystemTrayIcon>();
            // Copied for the lambda, which runs long after data is gone. The QPointer turns null
            // if the window is destroyed in the meantime.
            const QPointer<QWidget> window = data.window;
            const intptr_t id = data.id;
            QObject::connect(tray.get(), &QSystemTrayIcon::activated, tray.get(),
                             [window, id](QSystemTrayIcon::ActivationReason reason) {
                                 switch (reason) {
                                 case QSystemTrayIcon::Context:
                                     mouseOnIcon(window, id, kMouseRightDown);
                                     break;
                                 case QSystemTrayIcon::Trigger:
                                     mouseOnIcon(window, id, kMouseLeftDown);
                                     break;
                                 case QSystemTrayIcon::DoubleClick:
                                     mouseOnIcon(window, id, kMouseLeftDoubleClick);
                                     break;
                                 // Other reasons, such as a middle click, send nothing.
                                 default:
                                     break;
                                 }
                             });
        }
        tray->setIcon(data.icon);
        tray->setToolTip(data.tip);
        tray->show();
    }

    // Erasing the entry destroys the QSystemTrayIcon, which takes it off the desktop; an unknown
    // key is ignored.
    void hide(const NotifyIconData& data) override { m_icons.erase(key(data)); }

private:
    static std::pair<const QWidget*, intptr_t> key(const NotifyIconData& data) {
        return {data.window.data(), data.id};
    }
    std::map<std::pair<const QWidget*, intptr_t>, std::unique_ptr<QSystemTrayIcon>> m_icons;
};

struct State {
    QList<NotifyIconData> icons;
    QHash<const QWidget*, WindowProcedure> procedures;
    std::shared_ptr<NotificationArea> area;
};

State& state() {
    // Built on the first call, so it is ready however early that comes.
    static State s;
    return s;
}

NotificationArea& area() {
    State& s = state();
    // Empty at the start and after a null replacement; either way the next use creates the
    // desktop's area.
    if (!s.area) {
        s.area = std::make_shared<DesktopNotificationArea>();
    }
    return *s.area;
}

} // namespace

intptr_t defaultWindowProcedure(QWidget*, uint32_t, intptr_t, intptr_t) {
    return 0;
}

WindowProcedure setWindowProcedure(QWidget* window, WindowProcedure procedure) {
    // Read before the insert overwrites it. The caller can pass messages on to it or set it again
    // later; a window without an entry gives the default procedure, so there is something to call.
    const WindowProcedure previous = windowProcedure(window);
    state().procedures.insert(window, procedure);
    return previous;
}

WindowProcedure windowProcedure(const QWidget* window) {
    return state().procedures.value(window, &defaultWindowProcedure);
}

intptr_t sendMessage(QWidget* window, uint32_t message, intptr_t wParam, intptr_t lParam) {
    // Also covers an icon whose window has been destroyed, since its QPointer arrives here as
    // null.
    if (window == nullptr) {
        return 0;
    }
    return windowProcedure(window)(window, message, wParam, lParam);
}

bool notifyIcon(uint32_t operation, const NotifyIconData& data) {
    State& s = state();
    const auto it = std::find_if(s.icons.begin(), s.icons.end(), [&](const NotifyIconData& i) {
        return sameIcon(i, data.window, data.id);
    });
    switch (operation) {
    case kIconAdd:
        // The list changes only when all three checks pass, so a refused add leaves no trace.
        if (it != s.icons.end() || data.window.isNull() || !area().available()) {
            return false;
        }
        s.icons.append(data);
        area().show(data);
        return true;
    case kIconModify:
        if (it == s.icons.end()) {
            return false;
        }
        // Only flagged fields are taken over: flags 5 (1 + 4) changes the message and the tip and
        // keeps the picture.
        if ((data.flags & kIconFlagMessage) != 0) {
            it->callbackMessage = data.callbackMessage;
        }
        if ((data.flags & kIconFlagIcon) != 0) {
            it->icon = data.icon;
        }
        if ((data.flags & kIconFlagTip) != 0) {
            it->tip = data.tip;
        }
        // Shows the merged entry, not data, whose unflagged fields may be empty.
        area().show(*it);
        return true;
    case kIconDelete: {
        if (it == s.icons.end()) {
            return false;
        }
        // Copied because erase invalidates the iterator, while hide still needs the window and
        // identifier.
        const NotifyIconData removed = *it;
        s.icons.erase(it);
        area().hide(removed);
        return true;
    }
    default:
        return false;
    }
}

QList<NotifyIconData> notifyIcons() {
    return state().icons;
}

bool notificationAreaAvailable() {
    return area().available();
}

void mouseOnIcon(const QWidget* window, intptr_t id, uint32_t mouseMessage) {
    for (const NotifyIconData& icon : state().icons) {
        if (sameIcon(icon, window, id) && (icon.flags & kIconFlagMessage) != 0) {
            // A right press on icon 1 arrives with wParam 1 and lParam 516. The procedure may add
            // or delete icons, so the loop must not go on over the list afterwards.
            sendMessage(icon.window, icon.callbackMessage, id, mouseMessage);
            return;
        }
    }
}

void setNotificationAreaForTests(std::shared_ptr<NotificationArea> replacement) {
    // Swaps only the area; the icon list stays as it is.
    state().area = std::move(replacement);
}

void resetNotifyIcons() {
    State& s = state();
    // Icons are hidden while the list still names them. The area itself is kept, including a
    // replacement.
    for (const NotifyIconData& icon : std::as_const(s.icons)) {
        area().hide(icon);
    }
    s.icons.clear();
    s.procedures.clear();
}

} // namespace platform::controls

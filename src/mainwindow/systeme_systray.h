#pragma once

#include <QIcon>
#include <QString>
#include <cstdint>

#include "common/observer_seam.h"
#include "platform/controls/notify_icon.h"

class FrmSysTray;
class QWidget;

// Standby to the notification area: the window whose messages the icon's clicks reach.
namespace Systeme_SysTray {

// True while the program is in standby.
extern bool PbBEnVeille;

// Hands the window's messages to WindowProc first; does nothing while a hook is in place.
void Hook(QWidget* hWnd);
// Gives the hooked window its own procedure back; does nothing without a hook.
void UnHook();
// The hooked window's procedure: a right-button press on the icon opens the standby menu.
intptr_t WindowProc(QWidget* hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);

// The window that WindowProc serves now, if any.
QWidget* hookedWindow();
// Leaves standby state as at start: no hook, no icon record, not in standby.
void resetSysTray();

} // namespace Systeme_SysTray

namespace Lib_Public {

inline constexpr uint32_t kIconMessage = platform::controls::kMouseRightUp;

// The icon now in the notification area (or last removed from it).
extern platform::controls::NotifyIconData PbTIconeNotification;

void AddIconToTray(QWidget* hWnd, intptr_t IconId, const QIcon& hIcon, const QString& Tip);
void RemoveIconFromTray();
// Puts the program in standby: `FrmIcon` owns the icon and receives its messages; with
// `Cacher` every visible window is hidden and its name listed in `FrmTray`'s ListeFrm.
void MiseEnVeille(FrmSysTray* FrmTray, QWidget* FrmIcon, bool Hide, const QString& Tip);

} // namespace Lib_Public

namespace mainwindow {

// The program's own icon, which its windows and the notification-area icon carry.
QIcon programIcon();

// The start-up delay typed in the options window, read leniently; 0 when the window is not
// loaded.
int32_t startupShortcutDelay();
// Writes the start-up shortcut again (removed, then created) when the options ask for one;
// while a hook is in place the new shortcut starts the program in standby.
void renewStartupShortcut(const QString& caller);
// Tests see the delay that reaches the shortcut maker.
struct StartupShortcutTag;
using StartupShortcutObserver = common::ObserverSeam<StartupShortcutTag, bool, int32_t>;

} // namespace mainwindow

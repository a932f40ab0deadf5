/*
 * Puts the program in standby behind a notification-area icon and renews its start-up shortcut.
 * MiseEnVeille hooks the icon's owner window, adds the icon, hides the visible windows if asked
 * and then marks standby. From then on WindowProc sees that window's messages first, opens the
 * standby menu on a right-button press and passes the rest to the saved procedure. Hook, UnHook
 * and WindowProc share the window, its former procedure and PbBHookActif, which decides whether a
 * hook counts as in place.
 */
#include "mainwindow/systeme_systray.h"

#include <QWidget>

#include "common/errors.h"
#include "common/form_instance.h"
#include "common/lib_main_process.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/numbers.h"
#include "mainwindow/frm_sys_tray.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
namespace controls = platform::controls;

namespace Systeme_SysTray {

bool PbBEnVeille = false;

namespace {
// A QPointer turns null when the widget is destroyed, so UnHook can tell that there is nothing
// left to restore.
QPointer<QWidget> PvLFenetreHook;
controls::WindowProcedure PvLProcedureOrigine = nullptr;
} // namespace

void Hook(QWidget* hWnd) {
    common::ErrorScope scope(u"Lib_SysTray:Hook"_s);
    if (Lib_Public::PbBHookActif) {
        return;
    }
    scope.step([&] {
        PvLFenetreHook = hWnd;
        // The former procedure is kept because WindowProc forwards to it and UnHook puts it back.
        // A second Hook would save WindowProc itself here and forward to itself without end, hence
        // the early return above.
        PvLProcedureOrigine = controls::setWindowProcedure(hWnd, &WindowProc);
        Lib_Public::PbBHookActif = true;
    });
}

void UnHook() {
    common::ErrorScope scope(u"Lib_SysTray:UnHook"_s);
    if (!Lib_Public::PbBHookActif) {
        return;
    }
    scope.step([&] {
        if (!PvLFenetreHook.isNull()) {
            controls::setWindowProcedure(PvLFenetreHook, PvLProcedureOrigine);
        }
        // Cleared even when the window is gone, so that another window can be hooked. The saved
        // pointers stay, which is why hookedWindow tests the flag first.
        Lib_Public::PbBHookActif = false;
    });
}

intptr_t WindowProc(QWidget* hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
    common::ErrorScope scope(u"Lib_SysTray:WindowProc"_s);
    return scope.step(
        [&]() -> intptr_t {
            if (Lib_Public::PbBHookActif && uMsg == Lib_Public::kIconMessage &&
                lParam == controls::kMouseRightDown) {
                FrmSysTray::instance()->SysTrayMouseEventHandler();
                // The window's own procedure does not see this message.
                return -1;
            }
            const controls::WindowProcedure origin = PvLProcedureOrigine != nullptr
                                                         ? PvLProcedureOrigine
                                                         : &controls::defaultWindowProcedure;
            return origin(hWnd, uMsg, wParam, lParam);
        },
        intptr_t{0});
}

QWidget* hookedWindow() {
    return Lib_Public::PbBHookActif ? PvLFenetreHook.data() : nullptr;
}

void resetSysTray() {
    // Must come first: it needs the window and procedure that the next lines clear.
    UnHook();
    PvLFenetreHook.clear();
    PvLProcedureOrigine = nullptr;
    PbBEnVeille = false;
    Lib_Public::PbBHookActif = false;
    Lib_Public::PbTIconeNotification = {};
}

} // namespace Systeme_SysTray

namespace Lib_Public {

// Kept after the icon is added because RemoveIconFromTray passes the same record to delete it.
controls::NotifyIconData PbTIconeNotification;

void AddIconToTray(QWidget* hWnd, intptr_t IconId, const QIcon& hIcon, const QString& Tip) {
    common::ErrorScope scope(u"Lib_SysTray:AddIconToTray"_s);
    scope.step([&] {
        PbTIconeNotification = controls::NotifyIconData{
            .window = hWnd,
            .id = IconId,
            .flags = controls::kIconFlagMessage | controls::kIconFlagIcon | controls::kIconFlagTip,
            .callbackMessage = kIconMessage,
            .icon = hIcon,
            .tip = Tip};
        // The program ignores what the notification area answers.
        static_cast<void>(controls::notifyIcon(controls::kIconAdd, PbTIconeNotification));
    });
}

void RemoveIconFromTray() {
    common::ErrorScope scope(u"Lib_SysTray:RemoveIconFromTray"_s);
    scope.step([&] {
        static_cast<void>(controls::notifyIcon(controls::kIconDelete, PbTIconeNotification));
    });
}

void MiseEnVeille(FrmSysTray* FrmTray, QWidget* FrmIcon, bool Hide, const QString& Tip) {
    common::ErrorScope scope(u"Lib_SysTray:MiseEnVeille"_s);
    // Without a notification area the icon would be the only way back to hidden windows.
    if (!controls::notificationAreaAvailable()) {
        TraceLog(-1, -1, -1, u"Err: Standby: no notification area"_s, true, true);
        return;
    }
    // The hook goes in before the icon, so the icon's first message already finds WindowProc.
    scope.step([&] { Systeme_SysTray::Hook(FrmIcon); });
    scope.step([&] {
        const QIcon icon = FrmIcon->windowIcon();
        AddIconToTray(FrmIcon, static_cast<intptr_t>(icon.cacheKey()), icon, Tip);
    });
    if (Hide) {
        scope.step([&] {
            // The list is rebuilt for this standby, last loaded form first. Windows that were
            // already hidden stay out of it; without Hide the list is left as it was.
            FrmTray->ListeFrm.clear();
            const QList<common::LoadedForm> forms = common::loadedForms();
            for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
                if (!it->window.isNull() && it->window->isVisible()) {
                    it->window->hide();
                    FrmTray->ListeFrm.append(it->name);
                }
            }
        });
    }
    Systeme_SysTray::PbBEnVeille = true;
}

} // namespace Lib_Public

namespace mainwindow {

QIcon programIcon() {
    return QIcon(u":/feedmill/feedmill.png"_s);
}

int32_t startupShortcutDelay() {
    if (!FrmSetup::isLoaded()) {
        return 0;
    }
    return common::toInt32(
        common::leadingNumber(FrmSetup::instance()->TexteRebootTemporisation->Text()));
}

void renewStartupShortcut(const QString& caller) {
    if (!FrmSetup::isLoaded() || FrmSetup::instance()->CheckReboot->Value() != 1) {
        return;
    }
    for (const bool creer : {false, true}) {
        // Read again in each pass, so the removal and the creation each get their own variable.
        int32_t delay = startupShortcutDelay();
        StartupShortcutObserver::notify(creer, delay);
        Lib_Main::CreateShortCutLaunchBroadcasting(creer, delay, caller);
    }
}

} // namespace mainwindow

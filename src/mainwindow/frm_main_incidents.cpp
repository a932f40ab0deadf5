// The incidents: the blinking "Incidents..." label, the purge of the list, and the move of the
// notification-area icon when an incident comes during standby.
#include <QLabel>
#include <QTimer>

#include "common/errors.h"
#include "common/log_lists.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_sys_tray.h"
#include "mainwindow/systeme_systray.h"
#include "platform/controls/notify_icon.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;

void Frm_Main::CheckIncidents_Click(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:CheckIncidents_Click"_s);
    if (Index != 0 || !common::logControls().CheckIncidents.value()) {
        return;
    }
    scope.step([&] { TimerIncidents->start(); });
    scope.step([&] { LabelIncidents->setVisible(true); });
    if (!Systeme_SysTray::PbBEnVeille) {
        return;
    }
    // From now on the icon belongs to the incidents window and shows that something failed;
    // the windows hidden by the standby stay hidden.
    scope.step([&] { Systeme_SysTray::UnHook(); });
    scope.step([&] {
        static_cast<void>(platform::controls::notifyIcon(platform::controls::kIconDelete,
                                                         Lib_Public::PbTIconeNotification));
    });
    scope.step([&] {
        Lib_Public::MiseEnVeille(FrmSysTray::instance(), FrmError::instance(), false,
                                 u"Tarvik: Feedmill (Incidents...)"_s);
    });
}

void Frm_Main::TimerIncidents_Timer() {
    common::ErrorScope scope(u"Frm_Main:TimerIncidents_Timer"_s);
    scope.step([&] { LabelIncidents->setVisible(LabelIncidents->isHidden()); });
}

void Frm_Main::CommandIncidentsPurge_Click(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:CommandIncidentsPurge_Click"_s);
    if (Index != 0) {
        return;
    }
    scope.step([&] {
        const int32_t answer = platform::win::MsgBox(
            u"Voulez-vous purger le liste des incidents ?"_s,
            platform::win::mb::vbYesNo + platform::win::mb::vbCritical, windowTitle(), this);
        if (answer == platform::win::mb::vbYes) {
            common::logControls().ListeIncidents.Clear();
        }
    });
}

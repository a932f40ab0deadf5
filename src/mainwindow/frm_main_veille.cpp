// Standby to the notification area from the main window: the button, the menu item, the start
// in standby asked on the command line, and the about box of the "?" menu.
#include <QAction>
#include <QPushButton>
#include <QTimer>

#include "common/errors.h"
#include "common/log_lists.h"
#include "mainwindow/frm_about.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_sys_tray.h"
#include "mainwindow/systeme_systray.h"

using namespace Qt::StringLiterals;

void Frm_Main::connectIncidentsAndStandby() {
    setWindowIcon(mainwindow::programIcon());
    connect(&common::logControls().CheckIncidents, &common::HiddenCheckBox::clicked, this,
            [this] { CheckIncidents_Click(0); });
    connect(TimerIncidents, &QTimer::timeout, this, [this] { TimerIncidents_Timer(); });
    connect(CommandIncidentsPurge[0], &QPushButton::clicked, this,
            [this] { CommandIncidentsPurge_Click(0); });
    connect(CommandMiseEnVeille, &QPushButton::clicked, this,
            [this] { CommandMiseEnVeille_Click(); });
    connect(Mnu01Veille, &QAction::triggered, this, [this] { Mnu01Veille_Click(); });
    connect(TimerVeille, &QTimer::timeout, this, [this] { TimerVeille_Timer(); });
    connect(Mnu99APropos, &QAction::triggered, this, [this] { Mnu99APropos_Click(); });
}

void Frm_Main::MiseEnVeilleForcee() {
    common::ErrorScope scope(u"Frm_Main:MiseEnVeilleForcee"_s);
    scope.step([&] {
        Lib_Public::MiseEnVeille(FrmSysTray::instance(), this, true, u"Tarvik: Feedmill"_s);
    });
}

void Frm_Main::CommandMiseEnVeille_Click() {
    common::ErrorScope scope(u"Frm_Main:CommandMiseEnVeille_Click"_s);
    scope.step([&] { MiseEnVeilleForcee(); });
    scope.step([&] { mainwindow::renewStartupShortcut(u"Frm_Main:CommandMiseEnVeille_Click"_s); });
}

void Frm_Main::Mnu01Veille_Click() {
    common::ErrorScope scope(u"Frm_Main:Mnu01Veille_Click"_s);
    scope.step([&] { MiseEnVeilleForcee(); });
    scope.step([&] { mainwindow::renewStartupShortcut(u"Frm_Main:Mnu01Veille_Click"_s); });
}

void Frm_Main::TimerVeille_Timer() {
    common::ErrorScope scope(u"Frm_Main:TimerVeille_Timer"_s);
    // The standby waits until the window has been shown once.
    if (!isVisible()) {
        return;
    }
    if (PvBVeilleDemandee) {
        scope.step([&] { MiseEnVeilleForcee(); });
        PvBVeilleDemandee = false;
    }
    TimerVeille->stop();
}

void Frm_Main::Mnu99APropos_Click() {
    common::ErrorScope scope(u"Frm_Main:Mnu99APropos_Click"_s);
    // Errors of this menu item are ignored.
    scope.ignoring([] { FrmAbout::showModeless(); });
}

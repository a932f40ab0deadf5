/*
 * Runs the icon menu of the standby and the way back out of it. ListeFrm holds the names of the
 * hidden windows; AfficherFeuille matches them against the loaded forms, shows each match and
 * strikes its name off. The menu entry and the unload both go through it, so the icon, the startup
 * shortcut and PbBEnVeille are settled in one place.
 */
#include "mainwindow/frm_sys_tray.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "common/errors.h"
#include "common/lib_public_log.h"
#include "mainwindow/frm_about.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/systeme_systray.h"

using namespace Qt::StringLiterals;

namespace {
const QString kSysTrayModule = u"Frm_SysTray:"_s;
// Must equal the name the main window carries in loadedForms(), or the first pass of
// AfficherFeuille finds nothing.
const QString kFrmMain = u"Frm_Main"_s;
} // namespace

FrmSysTray::FrmSysTray() {
    setObjectName(u"FrmSysTray"_s);
    setWindowFlags(Qt::Tool);
    setWindowIcon(mainwindow::programIcon());
    MnuFlottant = new QMenu(u"Flottant"_s, this);
    MnuFlottant->setObjectName(u"MnuFlottant"_s);
    MnuAfficher = MnuFlottant->addAction(u"Afficher"_s);
    MnuAfficher->setObjectName(u"MnuAfficher"_s);
    MnuSep01 = MnuFlottant->addSeparator();
    MnuSep01->setObjectName(u"MnuSep01"_s);
    MnuAbout = MnuFlottant->addAction(u"A propos..."_s);
    MnuAbout->setObjectName(u"MnuAbout"_s);
    connect(MnuAfficher, &QAction::triggered, this, [this] { MnuAfficher_Click(); });
    connect(MnuAbout, &QAction::triggered, this, [this] { MnuAbout_Click(); });
}

FrmSysTray::~FrmSysTray() = default;

void FrmSysTray::SysTrayMouseEventHandler() {
    common::ErrorScope scope(kSysTrayModule + u"SysTrayMouseEventHandler"_s);
    // In front, so that the menu closes when the user clicks elsewhere.
    scope.step([&] { activateWindow(); });
    // popup() returns at once: the choice arrives later, through the triggered connections of the
    // constructor.
    scope.step([&] { MnuFlottant->popup(QCursor::pos()); });
}

void FrmSysTray::MnuAfficher_Click() {
    AfficherFeuille();
}

void FrmSysTray::MnuAbout_Click() {
    common::ErrorScope scope(kSysTrayModule + u"MnuAbout_Click"_s);
    scope.step([&] { FrmAbout::showModeless(); });
}

void FrmSysTray::AfficherFeuille() {
    common::ErrorScope scope(kSysTrayModule + u"AfficherFeuille"_s);
    scope.step([&] { Systeme_SysTray::UnHook(); });
    const QList<common::LoadedForm> forms = common::loadedForms();
    // The first pass takes only the main window, the second the others, last loaded first. With
    // Frm_Main, A and B loaded in that order and all hidden, they return as Frm_Main, B, A.
    for (const bool seulementPrincipale : {true, false}) {
        for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
            const common::LoadedForm& f = *it;
            if (seulementPrincipale && f.name != kFrmMain) {
                continue;
            }
            // Looked up afresh for each window, because a removal shifts the later positions. A
            // window that the standby did not hide gives -1 and stays as it is.
            const qsizetype at = ListeFrm.indexOf(f.name);
            if (at < 0 || f.window.isNull()) {
                continue;
            }
            // A window that cannot take the focus is no incident: one plain log line, and the
            // other windows still come back.
            scope.step([&] {
                const platform::Result<void> shown = platform::attempt([&] {
                    f.window->show();
                    ListeFrm.removeAt(at);
                    // The name is already off the list here, so a disabled window counts as
                    // restored: shown, but neither raised nor activated.
                    if (!f.window->isEnabled()) {
                        common::raise(common::err::InvalidProcedureCall);
                    }
                    f.window->raise();
                    f.window->activateWindow();
                });
                if (shown) {
                    return;
                }
                const common::Error& e = shown.error();
                if (e.number() != common::err::InvalidProcedureCall) {
                    throw e;
                }
                Lib_Public::TraceLog(-1, -1, -1,
                                     u"Err: 5: "_s + e.description() + u" |Sub: "_s +
                                         kSysTrayModule + u"AfficherFeuille:"_s +
                                         QString::number(e.where().line()),
                                     false, true);
            });
        }
    }
    scope.step([&] { Lib_Public::RemoveIconFromTray(); });
    scope.step([&] { mainwindow::renewStartupShortcut(kSysTrayModule + u"AfficherFeuille"_s); });
    Systeme_SysTray::PbBEnVeille = false;
}

void FrmSysTray::Form_Unload() {
    // With no hidden window left to bring back, the icon and the shortcut are not touched.
    if (ListeFrm.isEmpty()) {
        return;
    }
    common::ErrorScope scope(kSysTrayModule + u"Form_Unload"_s);
    // The end of the program goes on whatever happens here.
    scope.ignoring([this] { AfficherFeuille(); });
}

FrmError::FrmError() {
    setObjectName(u"FrmError"_s);
    setWindowTitle(u"Erreurs"_s);
    setWindowIcon(mainwindow::programIcon());
}

// The main window's menu bar.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "mainwindow/frm_main.h"

using namespace Qt::StringLiterals;

void Frm_Main::buildMenus() {
    QMenu* fichier = menuBar()->addMenu(u"Fichier"_s);
    MnuQuitter = fichier->addAction(u"Quitter"_s);
    MnuQuitter->setObjectName(u"MnuQuitter"_s);
    connect(MnuQuitter, &QAction::triggered, this, [this] { MnuQuitter_Click(); });
}

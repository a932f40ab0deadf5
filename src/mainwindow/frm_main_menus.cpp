// The main window's menu bar, the options and log items and the two views of a show's feed.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>

#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/document_opener.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "publishing/feed_record_hold.h"
#include "records/frm_detail_donnees.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;

namespace {

QAction* item(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace

void Frm_Main::buildMenus() {
    QMenu* file = menuBar()->addMenu(u"Fichier"_s);
    file->setObjectName(u"Mnu01"_s);
    Mnu01Veille = item(file, u"Mnu01Veille"_s, u"Mise en veille"_s);
    file->addSeparator()->setObjectName(u"Mnu01Sep01"_s);
    Mnu01Options = item(file, u"Mnu01Options"_s, u"Options..."_s);
    Mnu01Options->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator()->setObjectName(u"Mnu01Sep02"_s);
    Mnu01Log = item(file, u"Mnu01Log"_s, u"Log technique..."_s);
    Mnu01Log->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    file->addSeparator()->setObjectName(u"Mnu01Sep03"_s);
    MnuQuitter = item(file, u"MnuQuitter"_s, u"Quitter"_s);

    QMenu* dataMenu = menuBar()->addMenu(u"Données"_s);
    dataMenu->setObjectName(u"Mnu05"_s);
    Mnu05Creer = item(dataMenu, u"Mnu05Creer"_s, u"Créer"_s);
    Mnu05Supprimer = item(dataMenu, u"Mnu05Supprimer"_s, u"Suprimer"_s);
    dataMenu->addSeparator()->setObjectName(u"Mnu05Sep01"_s);
    Mnu05Dupliquer = item(dataMenu, u"Mnu05Dupliquer"_s, u"Dupliquer"_s);
    Mnu05Enregistrer = item(dataMenu, u"Mnu05Enregistrer"_s, u"Enregistrer"_s);

    QMenu* display = menuBar()->addMenu(u"Affichage"_s);
    display->setObjectName(u"Mnu10"_s);
    Mnu10ContenuFlux = item(display, u"Mnu10ContenuFlux"_s, u"Visualiser le contenu du flux"_s);
    Mnu10Flux = item(display, u"Mnu10Flux"_s, u"Visualiser le flux"_s);

    QMenu* aide = menuBar()->addMenu(u"?"_s);
    aide->setObjectName(u"Mnu99"_s);
    Mnu99APropos = item(aide, u"Mnu99APropos"_s, u"A propos..."_s);

    CommandVisualiser->setToolTip(u"Visualiser le flux"_s);

    connect(MnuQuitter, &QAction::triggered, this, [this] { MnuQuitter_Click(); });
    connect(Mnu01Options, &QAction::triggered, this, [this] { Mnu01Options_Click(); });
    connect(Mnu01Log, &QAction::triggered, this, [this] { Mnu01Log_Click(); });
    connect(Mnu05Creer, &QAction::triggered, this, [this] { Mnu05Creer_Click(); });
    connect(Mnu05Supprimer, &QAction::triggered, this, [this] { Mnu05Supprimer_Click(); });
    connect(Mnu05Dupliquer, &QAction::triggered, this, [this] { Mnu05Dupliquer_Click(); });
    connect(Mnu05Enregistrer, &QAction::triggered, this, [this] { Mnu05Enregistrer_Click(); });
    for (int16_t i = 0; i < 2; ++i) {
        const auto k = static_cast<size_t>(i);
        using platform::controls::PictureBox;
        connect(ImageAdd[k], &PictureBox::Click, this, [this, i] { ImageAdd_Click(i); });
        connect(ImageDel[k], &PictureBox::Click, this, [this, i] { ImageDel_Click(i); });
        connect(ImageDuplicate[k], &PictureBox::Click, this,
                [this, i] { ImageDuplicate_Click(i); });
        connect(ImageSave[k], &PictureBox::Click, this, [this, i] { ImageSave_Click(i); });
    }
    connect(Mnu10ContenuFlux, &QAction::triggered, this, [this] { Mnu10ContenuFlux_Click(); });
    connect(Mnu10Flux, &QAction::triggered, this, [this] { Mnu10Flux_Click(); });
    connect(CommandVisualiser, &QPushButton::clicked, this, [this] { CommandVisualiser_Click(); });
}

void Frm_Main::Mnu01Options_Click() {
    common::ErrorScope scope(u"Frm_Main:Mnu01Options_Click"_s);
    scope.step([&] {
        FrmSetup* setup = FrmSetup::instance();
        if (setup->isVisible()) {
            setup->hide();
            return;
        }
        // Modeless and owned by the main window: it stays above it and goes with it.
        setup->winId();
        winId();
        setup->windowHandle()->setTransientParent(windowHandle());
        setup->show();
    });
}

void Frm_Main::Mnu01Log_Click() {
    Lib_Public::LectureLog(Lib_Public::PbSDossierLog, QString());
}

void Frm_Main::Mnu10ContenuFlux_Click() {
    common::ErrorScope scope(u"Frm_Main:Mnu10ContenuFlux_Click"_s);
    scope.step([&] { viewFeed([this] { return FluxGenererContenu(); }); });
}

void Frm_Main::Mnu10Flux_Click() {
    common::ErrorScope scope(u"Frm_Main:Mnu10Flux_Click"_s);
    scope.step([&] { viewFeed([this] { return FluxGenererHTML(false, QString(), QString()); }); });
}

void Frm_Main::CommandVisualiser_Click() {
    common::ErrorScope scope(u"Frm_Main:CommandVisualiser_Click"_s);
    scope.step([&] { Mnu10Flux_Click(); });
}

void Frm_Main::viewFeed(const std::function<QString()>& ecrire) {
    // A running publication holds the feed record: loading it here would put the page's show in.
    if (publishing::feedRecordHeld()) {
        return;
    }
    const QString emissionId = TexteEmission[emission::texte::Code]->text();
    if (emissionId.trimmed().isEmpty()) {
        platform::win::MsgBox(u"Vous devez sélectionner une émission"_s, 16, windowTitle());
        return;
    }
    QString articleId;
    // A blank episode code names no episode: the view then holds every dated episode.
    if (SftTabsMain->tabText(SftTabsMain->currentIndex()) == u"Articles"_s &&
        !TexteArticle[article::texte::Code]->text().trimmed().isEmpty()) {
        articleId = TexteArticle[article::texte::Code]->text();
    }
    FrmDetailDonnees::instance()->TransfertFile2Structure(PvINoZone, emissionId, articleId);
    const QString path = ecrire();
    // A writer that failed gives no path: there is nothing to open.
    if (path.isEmpty()) {
        return;
    }
    // The page opens in the desktop's browser. Without one the opener says why only on the
    // terminal, which the user does not see: a box says it. Any other answer of the opener is
    // not examined, as a file it cannot open is not reported.
    platform::win::openDocument(platform::win::toNativePath(path), this, [this, path] {
        platform::win::MsgBox(u"Aucun navigateur n'est installé pour afficher le fichier :\r\n"_s +
                                  path,
                              16, windowTitle());
    });
}

#include "mainwindow/frm_main.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/cls_time.h"
#include "common/errors.h"
#include "common/lib_main_infos_fichier.h"
#include "common/lib_main_temps.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "common/twips.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/skin_framework.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace {

// Fixed design of the window: the caption before the load and the timers' intervals.
constexpr auto kCaptionDesign = u"Tarvik: Feedmill";
constexpr int kTimerMainMs = 100;
constexpr int kTimerVeilleMs = 100;
constexpr int kTimerIncidentsMs = 500;
constexpr int kTimerDeleteMs = 10000;
// The grids' tool strips: 435 twips high, grey at design.
constexpr int kHauteurPictureGridMenu = 435;
const QColor kCouleurPictureGridMenu(128, 128, 128);

} // namespace

Frm_Main::Frm_Main() {
    setObjectName(u"Frm_Main"_s);
    setWindowTitle(QString::fromUtf16(kCaptionDesign));
    // Fixed border and no maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildControls();
}

Frm_Main::~Frm_Main() = default;

void Frm_Main::buildControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    SftTabsMain = new QTabWidget(central);
    SftTabsMain->setObjectName(u"SftTabsMain"_s);
    // Each grid's page: its tool strip above it.
    const auto gridPage = [this](size_t index, const QString& gridName,
                                 platform::controls::FpSpread*& grid) {
        auto* page = new QWidget(SftTabsMain);
        auto* pageLayout = new QVBoxLayout(page);
        auto* strip = new QFrame(page);
        strip->setObjectName(u"PictureGridMenu_%1"_s.arg(index));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setFixedHeight(common::twips::toPixels(kHauteurPictureGridMenu));
        QPalette palette = strip->palette();
        palette.setColor(QPalette::Window, kCouleurPictureGridMenu);
        strip->setPalette(palette);
        strip->setAutoFillBackground(true);
        PictureGridMenu[index] = strip;
        grid = new platform::controls::FpSpread(page);
        grid->setObjectName(gridName);
        pageLayout->addWidget(strip);
        pageLayout->addWidget(grid);
        return page;
    };
    SftTabsMain->addTab(gridPage(0, u"fpSpreadEmission"_s, fpSpreadEmission), u"Emissions"_s);
    QWidget* articles = gridPage(1, u"fpSpreadArticle"_s, fpSpreadArticle);
    buildArticleControls(articles);
    SftTabsMain->addTab(articles, u"Articles"_s);
    ListeIncidents[0] = new QListWidget(SftTabsMain);
    ListeIncidents[0]->setObjectName(u"ListeIncidents"_s);
    SftTabsMain->addTab(new QWidget(SftTabsMain), u"Publication"_s);
    SftTabsMain->addTab(ListeIncidents[0], u"Incidents"_s);
    layout->addWidget(SftTabsMain);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    CommandQuitter = new QPushButton(u"Quitter"_s, central);
    CommandQuitter->setObjectName(u"CommandQuitter"_s);
    // The window's default button: Enter where no other control takes it asks to quit.
    CommandQuitter->setDefault(true);
    CommandQuitter->setAutoDefault(true);
    buttons->addWidget(CommandQuitter);
    layout->addLayout(buttons);
    setCentralWidget(central);

    QMenu* fichier = menuBar()->addMenu(u"Fichier"_s);
    MnuQuitter = fichier->addAction(u"Quitter"_s);
    MnuQuitter->setObjectName(u"MnuQuitter"_s);

    // The incidents page shows the incidents list that the log keeps.
    common::HiddenListBox& incidents = common::logControls().ListeIncidents;
    ListeIncidents[0]->addItems(incidents.lines());
    connect(&incidents, &common::HiddenListBox::itemAdded, ListeIncidents[0],
            [this](const QString& line) { ListeIncidents[0]->addItem(line); });
    connect(&incidents, &common::HiddenListBox::cleared, ListeIncidents[0],
            [this] { ListeIncidents[0]->clear(); });

    connect(CommandQuitter, &QPushButton::clicked, this, [this] { CommandQuitter_Click(); });
    connect(MnuQuitter, &QAction::triggered, this, [this] { MnuQuitter_Click(); });

    const auto makeTimer = [this](const QString& name, int interval, bool single) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(interval);
        t->setSingleShot(single);
        return t;
    };
    TimerMain = makeTimer(u"TimerMain"_s, kTimerMainMs, false);
    TimerVeille = makeTimer(u"TimerVeille"_s, kTimerVeilleMs, false);
    TimerIncidents = makeTimer(u"TimerIncidents"_s, kTimerIncidentsMs, false);
    TimerDelete = makeTimer(u"TimerDelete"_s, kTimerDeleteMs, false);
    SkinFramework = new platform::controls::SkinFramework(this);
    SkinFramework->setObjectName(u"SkinFramework"_s);
    resize(800, 560);
}

void Frm_Main::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        CommandQuitter->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Frm_Main::CommandQuitter_Click() {
    Quitter();
}
void Frm_Main::MnuQuitter_Click() {
    Quitter();
}

void Frm_Main::GestionClavier(int16_t KeyCode, int16_t Shift, int16_t&, bool&) {
    KeyboardObserver::notify(KeyCode, Shift);
}
void Frm_Main::Processing(const QString&) {}
void Frm_Main::ProcedureVide() {}

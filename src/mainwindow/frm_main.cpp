/*
 * Builds the main window and gives its buttons and keys their way out of the program. The
 * constructor sets caption and border flags, then buildControls creates the frame, the timers, the
 * preview and the skin, and makes the connections last, since a connection needs its sender and
 * receiver to exist. The Quitter button, its menu entry and an Enter key that no control took all
 * end in Quitter, so a change to how the program is left belongs there.
 */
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
// Intervals in milliseconds: 100 asks for ten ticks a second, 10000 for one every ten seconds.
constexpr int kTimerMainMs = 100;
constexpr int kStandbyTimerMs = 100;
constexpr int kTimerIncidentsMs = 500;
constexpr int kTimerDeleteMs = 10000;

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

// Defined here and not in the header because m_time is a unique_ptr to Cls_Time, which the header
// only declares; its deletion needs the full type included above.
Frm_Main::~Frm_Main() = default;

// These values are static, so they outlive a window that is unloaded; without this reset the next
// one would start with the old command line and exit answer.
void Frm_Main::resetSharedState() {
    PbSLigneCommande.clear();
    PbBQuitterConfirme = false;
    PbLHauteurBordure = 0;
    Frm_MainRecords::resetSharedState();
}

void Frm_Main::buildControls() {
    buildFrame();

    // The window is the parent of each timer and deletes it with itself. makeTimer sets the
    // interval but does not start the timer.
    const auto makeTimer = [this](const QString& name, int interval, bool single) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(interval);
        t->setSingleShot(single);
        return t;
    };
    TimerMain = makeTimer(u"TimerMain"_s, kTimerMainMs, false);
    TimerVeille = makeTimer(u"TimerVeille"_s, kStandbyTimerMs, false);
    TimerIncidents = makeTimer(u"TimerIncidents"_s, kTimerIncidentsMs, false);
    TimerDelete = makeTimer(u"TimerDelete"_s, kTimerDeleteMs, false);
    connect(TimerDelete, &QTimer::timeout, this, [this] { TimerDelete_Timer(); });
    buildPreview();
    SkinFramework = new platform::controls::SkinFramework(this);
    SkinFramework->setObjectName(u"SkinFramework"_s);
    connectIncidentsAndStandby();
    connectImagePreview();
}

// Return is the main key, Enter the one on the keypad. click() does nothing while the button is
// disabled, yet the key still counts as handled.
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

// KeysUsed and SendUdp are left as they came, so a caller must give them a value before the call.
void Frm_Main::GestionClavier(int16_t KeyCode, int16_t Shift, int16_t&, bool&) {
    KeyboardObserver::notify(KeyCode, Shift);
}
void Frm_Main::Processing(const QString&) {}
void Frm_Main::ProcedureVide() {}

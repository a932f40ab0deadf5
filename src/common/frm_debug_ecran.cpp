#include "common/frm_debug_ecran.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "common/lib_main_systeme.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kWidthTwips = 8550;
constexpr int kHeightTwips = 2970;
constexpr int kListMarginWidthTwips = 120;
constexpr int kListMarginHeightThemed = 550;
constexpr int kListMarginHeightClassic = 450;

} // namespace

QPointer<FrmDebugEcran> FrmDebugEcran::s_instance;

FrmDebugEcran* FrmDebugEcran::instance() {
    if (s_instance.isNull()) {
        s_instance = new FrmDebugEcran();
        s_instance->Form_Load();
    }
    return s_instance.data();
}

bool FrmDebugEcran::isLoaded() {
    return !s_instance.isNull();
}

void FrmDebugEcran::unload() {
    if (s_instance.isNull()) {
        return;
    }
    FrmDebugEcran* w = s_instance.data();
    s_instance.clear();
    w->Form_Unload();
    w->deleteLater();
}

FrmDebugEcran::FrmDebugEcran()
    : QWidget(nullptr)
    , ListeDebug(new QListWidget(this)) {
    setObjectName(u"FrmDebugEcran"_s);
    ListeDebug->setObjectName(u"ListeDebug"_s);
    setWindowTitle(u"Debug"_s);
    resize(kWidthTwips / kTwipsPerPixel, kHeightTwips / kTwipsPerPixel);
}

void FrmDebugEcran::Form_Load() {
    Lib_Public::PositionFeuille(this, QString());
    Form_Resize();
}

void FrmDebugEcran::Form_Resize() {
    const int margin =
        Lib_Public::PbLThemesActifs != 0 ? kListMarginHeightThemed : kListMarginHeightClassic;
    ListeDebug->setGeometry(0, 0, std::max(0, width() - kListMarginWidthTwips / kTwipsPerPixel),
                            std::max(0, height() - margin / kTwipsPerPixel));
}

void FrmDebugEcran::Form_Unload() {
    if (m_unloaded) {
        return;
    }
    m_unloaded = true;
    common::logControls().CheckDebugEcran.setValue(false);
    Lib_Public::PositionFeuilleSauvegarde(this, QString());
}

void FrmDebugEcran::Form_KeyDown(int keyCode, int16_t shift) {
    // The main window's keyboard entry, which this program leaves empty.
    Q_UNUSED(keyCode);
    Q_UNUSED(shift);
}

void FrmDebugEcran::Form_KeyUp(int keyCode, int16_t shift) {
    Q_UNUSED(keyCode);
    Lib_Main::TouchesEnfoncees(shift);
}

void FrmDebugEcran::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmDebugEcran::closeEvent(QCloseEvent* event) {
    // Closing the window unloads it, as the system's forms do.
    event->accept();
    if (s_instance == this) {
        unload();
    }
}

void FrmDebugEcran::keyPressEvent(QKeyEvent* event) {
    Form_KeyDown(event->key(), common::shiftMask(event->modifiers()));
    QWidget::keyPressEvent(event);
}

void FrmDebugEcran::keyReleaseEvent(QKeyEvent* event) {
    Form_KeyUp(event->key(), common::shiftMask(event->modifiers()));
    QWidget::keyReleaseEvent(event);
}

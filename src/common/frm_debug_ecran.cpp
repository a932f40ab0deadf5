/*
 * Shows the debug trace in a list window that the first traced line loads. The list follows the
 * window's size through Form_Resize, with sizes computed in twips and turned into pixels at the
 * end. Closing the window unloads it, and the next traced line loads a new one.
 */
#include "common/frm_debug_ecran.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "common/key_preview.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"

using namespace Qt::StringLiterals;

namespace {

using common::twips::fromPixels;
using common::twips::toPixels;

// Design of the window, in twips.
constexpr QSize kWindowSize{8550, 2970};
// The window's borders and caption that the list leaves free (themed captions are taller).
constexpr int kListMarginWidth = 120;
constexpr int kListMarginHeightThemed = 550;
constexpr int kListMarginHeightClassic = 450;

} // namespace

// The design size of 8550 by 2970 gives a list of 8430 by 2420 with themes and 8430 by 2520
// without. A window smaller than the margins gives 0, not a negative size.
QRect debugListPlace(QSize window, bool themes) {
    const int margin = themes ? kListMarginHeightThemed : kListMarginHeightClassic;
    return {0, 0, std::max(0, window.width() - kListMarginWidth),
            std::max(0, window.height() - margin)};
}

void FrmDebugEcran::connectToLog() {
    // Kept between calls so that a second call does not connect again and show each line twice.
    static QMetaObject::Connection connection;
    if (connection) {
        return;
    }
    // The trace object is its own context here, so the connection outlives any one window.
    connection = QObject::connect(&common::debugTrace(), &common::DebugTrace::traced,
                                  &common::debugTrace(), [](const QString& line) {
                                      QListWidget* list = instance()->ListeDebug;
                                      // The test comes before the insertion, so the list can hold
                                      // one line more than the limit; the next line then empties
                                      // it and stands alone.
                                      if (list->count() > common::kMaxDebugLines) {
                                          list->clear();
                                      }
                                      list->insertItem(0, line);
                                  });
}

FrmDebugEcran::FrmDebugEcran()
    : QWidget(nullptr)
    , ListeDebug(new QListWidget(this)) {
    setObjectName(u"FrmDebugEcran"_s);
    ListeDebug->setObjectName(u"ListeDebug"_s);
    setWindowTitle(u"Debug"_s);
    resize(toPixels(kWindowSize));
    new common::KeyPreview(
        this, [this](int keyCode, int16_t shift) { Form_KeyDown(keyCode, shift); },
        [this](int keyCode, int16_t shift) { Form_KeyUp(keyCode, shift); });
}

void FrmDebugEcran::Form_Load() {
    Lib_Public::PositionFeuille(this, QString());
    // Called directly because Qt holds back the resize event of a hidden window until it is shown.
    Form_Resize();
}

void FrmDebugEcran::Form_Resize() {
    ListeDebug->setGeometry(toPixels(debugListPlace(
        QSize(fromPixels(width()), fromPixels(height())), Lib_Public::PbLThemesActifs != 0)));
}

void FrmDebugEcran::Form_Unload() {
    if (m_unloaded) {
        return;
    }
    // Set before the calls below, so that coming back here during them does nothing.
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
    // isLoaded() must be asked first, since instance() would load a new window when there is none.
    if (isLoaded() && instance() == this) {
        unload();
    }
}

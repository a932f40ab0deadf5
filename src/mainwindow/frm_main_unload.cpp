#include <QApplication>
#include <QCloseEvent>
#include <QThread>
#include <QTimer>

#include "common/errors.h"
#include "common/form_instance.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_temps.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "mainwindow/frm_main.h"
#include "platform/win/msgbox.h"
#include "publishing/request_runner.h"
#include "settings/frm_setup.h"
#include "sound/lib_public_son.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int64_t kPauseUnloadMs = 500;
constexpr int kDeferredUnloadRetryMs = 50;

// True while code of a handler is processing window events: a long operation, or a box that
// waits for its answer in its own event loop.
bool longOperationRunning() {
    // A publication request counts as one even at a moment it processes no event.
    return Lib_Main::DoEventsDepth() > 0 || QThread::currentThread()->loopLevel() > 1 ||
           publishing::requestRunning();
}
} // namespace

void Frm_Main::Quitter() {
    common::ErrorScope scope(u"Frm_Main:Quitter"_s);
    if (!settlePageChanges(scope)) {
        PbBQuitterConfirme = false;
        return;
    }
    scope.step([&] {
        const int32_t answer = Lib_Public::Question(
            u"Voulez-vous quitter le programme ?"_s, this,
            platform::win::mb::vbYesNo + platform::win::mb::vbQuestion, windowTitle());
        if (answer != platform::win::mb::vbYes) {
            PbBQuitterConfirme = false;
            return;
        }
        Lib_Public::TraceLogEncadre(
            -1, -1, -1, u"Application closed by human action (Menu action)"_s, u"*"_s, false);
        PbBQuitterConfirme = true;
        Unload(1);
    });
}

void Frm_Main::closeEvent(QCloseEvent* event) {
    // The window's life is ours: the close box asks, and the unload destroys the window later.
    event->ignore();
    if (!m_unloading && !m_unloaded) {
        Unload(0);
    }
}

void Frm_Main::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
    if (UnloadMode == 0) {
        Quitter();
        if (!PbBQuitterConfirme) {
            Cancel = 1;
        }
    }
}

void Frm_Main::Unload(int16_t UnloadMode) {
    if (m_unloading || m_unloaded) {
        return;
    }
    // Code that is processing window events inside a handler, or the window load, is still
    // running: the unload waits until it returns, so no window is destroyed under it.
    if ((m_loading || longOperationRunning()) && UnloadMode != 0) {
        if (m_deferredMode < 0) {
            m_deferredMode = UnloadMode;
            QTimer::singleShot(kDeferredUnloadRetryMs, this, [this] { runDeferredUnload(); });
        }
        return;
    }
    int16_t Cancel = 0;
    if (UnloadMode == 0) {
        // The close box: Quitter asks, and unloads through Unload(1) on Yes.
        Form_QueryUnload(Cancel, UnloadMode);
        return;
    }
    Form_QueryUnload(Cancel, UnloadMode);
    if (Cancel != 0) {
        return;
    }
    m_unloading = true;
    Form_Unload(Cancel);
    m_unloaded = true;
    unload();
    QCoreApplication::exit(0);
}

void Frm_Main::runDeferredUnload() {
    const int16_t mode = m_deferredMode;
    if (mode < 0 || m_unloading || m_unloaded) {
        return;
    }
    if (m_loading || longOperationRunning()) {
        QTimer::singleShot(kDeferredUnloadRetryMs, this, [this] { runDeferredUnload(); });
        return;
    }
    m_deferredMode = -1;
    Unload(mode);
}

void Frm_Main::Form_Unload(int16_t& Cancel) {
    if (Cancel != 0) {
        return;
    }
    common::ErrorScope scope(u"Frm_Main:Form_Unload"_s, 0);
    Lib_Public::PbBFermetureEnCours = true;
    for (QTimer* timer : findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        timer->stop();
    }
    Lib_Public::TraceLog(-1, -1, -1, u"---------- Form_Unload: Start"_s, false, true);
    const int64_t T = Lib_Main::GetTickCount64();
    while (std::llabs(Lib_Main::GetTickCount64() - T) <= kPauseUnloadMs) {
        Lib_Main::DoEvents();
        Lib_Main::shortPause();
    }
    scope.step([&] { Lib_Public::PositionFeuilleSauvegarde(this, QString()); });
    scope.step([&] { Lib_Public::CloseSoundRessource(); });
    Lib_Main::DoEvents();
    Lib_Public::TraceLog(-1, -1, -1, u"Unload: FrmSetup: Start"_s, false, true);
    scope.step([&] { FrmSetup::unload(); });
    Lib_Main::DoEvents();
    // Every other loaded window, in load order. Unloading one may unload or delete others (a
    // window it owns): each is looked at through its guard.
    for (const common::LoadedForm& form : common::loadedForms()) {
        if (form.window.isNull() || form.window == this) {
            continue;
        }
        // A window that an earlier one already unloaded is left alone by its own unload.
        scope.step([&] {
            form.unload();
            Lib_Main::DoEvents();
            Lib_Main::DoEvents();
        });
    }
}

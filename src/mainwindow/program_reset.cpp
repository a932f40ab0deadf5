#include "mainwindow/program_reset.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>

#include "colourpicker/gradient_renderers.h"
#include "common/form_instance.h"
#include "feed/flux.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/systeme_systray.h"
#include "publishing/ftp_error_flags.h"
#include "records/carte_detail.h"
#include "records/frm_select_data.h"
#include "records/record_identity.h"
#include "settings/frm_setup.h"
#include "settings/niveau_sortie.h"
#include "sound/lib_directx.h"
#include "sound/lib_public_son.h"
#include "tags/frm_tag_mp3.h"

namespace program {

namespace {

// Every loaded window, the program's own and the common ones, last loaded first; the deferred
// destruction runs now so that no window of one test is still alive in the next.
void unloadWindows() {
    const QList<common::LoadedForm> forms = common::loadedForms();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        it->unload();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void resetSelectDataHook() {
    FrmSelectData::setShownHookForTests({});
}

void resetTagComponent() {
    FrmTagMP3::setComponentAvailable(true);
}

void resetShownCells() {
    records::shownCells(0).clear();
    records::shownCells(1).clear();
    records::forgetIdentities();
}

constexpr ModuleReset kResets[] = {
    // Seams: a window unloaded below must not reach a test's replacement.
    {u"FrmSelectData", &resetSelectDataHook},
    {u"FrmTagMP3", &resetTagComponent},
    // A changed setting would make the options window's unload ask whether to save it.
    {u"FrmSetup", &Lib_Public::resetSetupFlags},
    {u"windows", &unloadWindows},
    {u"Frm_Main", &Frm_Main::resetSharedState},
    {u"Lib_Look", &Lib_Look::resetLook},
    {u"PbTNiveauSortie", &Lib_Public::resetOutputLevels},
    {u"Systeme_SysTray", &Systeme_SysTray::resetSysTray},
    {u"records (cells and records shown)", &resetShownCells},
    {u"PbTFlux", &feed::resetFeedRecord},
    {u"Lib_DirectX", &Lib_DirectX::resetAudioState},
    {u"Lib_Public (sound folders)", &Lib_Public::resetDossiersSonVerifies},
    {u"colourpicker (renderer counts)", &colourpicker::resetRendererCalls},
    {u"publishing (FTP error flags)", &Lib_Public::resetFtpErrorFlags},
};

} // namespace

std::span<const ModuleReset> programLayerResets() {
    return kResets;
}

void resetProgramLayer() {
    for (const ModuleReset& r : kResets) {
        r.reset();
    }
}

} // namespace program

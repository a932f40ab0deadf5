#include "settings/frm_setup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "common/errors.h"
#include "common/frm_msg.h"
#include "common/key_preview.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_process.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "common/numbers.h"
#include "database/lib_dossiers.h"
#include "database/lib_site.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main_access.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/shape.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "settings/niveau_sortie.h"
#include "sound/lib_directx.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSetupModule = u"FrmSetup:"_s;
// The station identity that runs without audio outputs.
constexpr int16_t kIdentityWithoutAudioOutput = 57;
// Where the buttons sit above the window's bottom edge, with and without the look's frame.
constexpr int kSetupFramedButtonMargin = 525;
constexpr int kSetupUnframedButtonMargin = 495;
constexpr int kSetupButtonGap = 60;
// The players of one audio output: 0 to 3.
constexpr int16_t kLastPlayer = 3;

// Element `index` of a control array; one that does not exist raises 340.
template <typename T, std::size_t N> T* element(const std::array<T*, N>& items, int16_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        common::raise(common::err::ControlArrayElementMissing);
    }
    return items[static_cast<std::size_t>(index)];
}

} // namespace

FrmSetup::FrmSetup() {
    setObjectName(u"FrmSetup"_s);
    setWindowTitle(u"Options"_s);
    // Fixed border and no maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildControls();
    connectHandlers();
    // Each background shape starts over its tab control's page area.
    SftTabsOptions_Switched();
    SftTabsGeneral_Switched();
    SftTabsPeripheriques_Switched();
    SftTabsConvert_Switched();
    // The window previews the keys of its controls.
    new common::KeyPreview(
        this, [this](int key, int16_t shift) { Form_KeyDown(common::keyCode(key), shift); },
        [this](int key, int16_t shift) { Form_KeyUp(common::keyCode(key), shift); });
}

FrmSetup::~FrmSetup() = default;

void FrmSetup::splashStep(const QString& text) {
    if (Lib_Public::PbBMsgInitAffiche && FrmMsg::isLoaded()) {
        FrmMsg::instance()->LabelMsgInit->setText(text);
        Lib_Main::DoEvents();
    }
}

void FrmSetup::Form_Load() {
    common::ErrorScope scope(kSetupModule + u"Form_Load"_s);
    Lib_Public::PbBSetupChargement = true;
    const int16_t NoZone = 0;
    scope.step([&] {
        const QString principal = mainwindow::mainWindowTitle();
        setWindowTitle(u"Options: "_s + principal);
    });
    scope.step([&] { Lib_Look::LookFenetre(this, 1); });
    scope.step([&] { Lib_Public::restoreOrCenterPosition(this, QString()); });

    splashStep(u"Feedmill: Setup: Init: General"_s);
    scope.step([&] { InitGeneral(NoZone); });
    splashStep(u"Feedmill: Setup: Init: Folders"_s);
    scope.step([&] { InitGeneralDossiers(NoZone); });
    splashStep(u"Feedmill: Setup: Init: Settings"_s);
    scope.step([&] { InitSettings(); });
    splashStep(u"Feedmill: Setup: Init: SettingsInternet"_s);
    scope.step([&] { InitSettingsInternet(); });
    splashStep(u"Feedmill: Setup: Init: UDP"_s);
    scope.step([&] { InitUDP(); });
    splashStep(u"Feedmill: Setup: Init: Convert"_s);
    scope.step([&] { InitSettingsConvert(); });

    // A station that runs without audio outputs never starts them.
    if (Lib_Site::PbTParametresSite.identityNo != kIdentityWithoutAudioOutput) {
        splashStep(u"Feedmill: Setup: Init: InitDirectXOut"_s);
        // One element of the main window's player array.
        for (int16_t i = 0; i < kNbSorties; ++i) {
            scope.step([&] { Lib_DirectX::InitDirectXOut(i, 0); });
        }
    }
    if (Lib_Public::PbBModeDeveloppement) {
        CommandTest->setVisible(true);
    }
    Lib_Public::PbBFrmSetupCharge = true;
    Lib_Public::PbBSetupChargement = false;
}

void FrmSetup::closeEvent(QCloseEvent* event) {
    // The program unloads the window through unload(); a close request only asks.
    int16_t Cancel = 0;
    Form_QueryUnload(Cancel, 0);
    event->ignore();
}

void FrmSetup::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
    // The close box only hides the window; it stays loaded for the program's life.
    if (UnloadMode == 0) {
        hide();
        Cancel = 1;
    }
}

void FrmSetup::Form_Unload() {
    common::ErrorScope scope(kSetupModule + u"Form_Unload"_s);
    scope.step([&] { Lib_Public::PositionFeuilleSauvegarde(this, QString()); });
    if (Lib_Public::PbBSetupModifGeneral || Lib_Public::PbBSetupModifInternet ||
        Lib_Public::PbBSetupModifConvert) {
        const int32_t answer = scope.step(
            [&] {
                return Lib_Public::Question(
                    u"Voulez-vous enregistrer les paramètres ?"_s, this,
                    platform::win::mb::vbYesNo + platform::win::mb::vbQuestion, windowTitle());
            },
            0);
        if (answer == platform::win::mb::vbYes) {
            if (Lib_Public::PbBSetupModifGeneral) {
                scope.step([&] { SaveSettings(); });
            }
            if (Lib_Public::PbBSetupModifInternet) {
                scope.step([&] { SaveSettingsInternet(); });
            }
            if (Lib_Public::PbBSetupModifConvert) {
                scope.step([&] { SaveSettingsConvert(); });
            }
        }
        Lib_Public::PbBSetupModifGeneral = false;
        Lib_Public::PbBSetupModifInternet = false;
    }
    if (Lib_Public::PbBTraceDebugEcran) {
        common::logControls().CheckDebugEcran.setValue(false);
    }
    Lib_Public::TraceLog(-1, -1, -1, u"Unload: FrmSetup: End"_s, false, true);
    scope.step([&] {
        QString date;
        Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
    });
    Lib_Public::PbBFrmSetupCharge = false;
}

void FrmSetup::CommandSave_Click() {
    common::ErrorScope scope(kSetupModule + u"CommandSave_Click"_s);
    if (Lib_Public::PbBSetupModifGeneral) {
        scope.step([&] { SaveSettings(); });
    }
    if (Lib_Public::PbBSetupModifInternet) {
        scope.step([&] { SaveSettingsInternet(); });
    }
}

void FrmSetup::CommandFermer_Click() {
    hide();
}

void FrmSetup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        CommandFermer->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmSetup::Form_KeyDown(int16_t KeyCode, int16_t Shift) {
    common::ErrorScope scope(u"FrmSetup:Form_KeyDown"_s);
    // Errors of the keyboard entry are ignored here.
    scope.ignoring([&] {
        if (mainwindow::mainWindowLoaded()) {
            int16_t TouchesUtilisees = 0;
            bool SendUDP = false;
            mainwindow::GestionClavier(KeyCode, Shift, TouchesUtilisees, SendUDP);
        }
    });
}

void FrmSetup::Form_KeyUp(int16_t KeyCode, int16_t Shift) {
    (void)KeyCode;
    Lib_Main::TouchesEnfoncees(Shift);
}

void FrmSetup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmSetup::Form_Resize() {
    common::ErrorScope scope(kSetupModule + u"Form_Resize"_s);
    if (isMinimized()) {
        return;
    }
    const int margin =
        Lib_Look::PbLCadreLook == 1 ? kSetupFramedButtonMargin : kSetupUnframedButtonMargin;
    const int windowHeight = common::twips::outerHeight(this);
    const int top = windowHeight - CommandFermer->height() * common::twips::kParPixel - margin;
    int32_t H = 0;
    scope.step([&] {
        SftTabs::setGeometryTwips(CommandFermer, SftTabs::left(CommandFermer), top,
                                  CommandFermer->width() * common::twips::kParPixel,
                                  CommandFermer->height() * common::twips::kParPixel);
        SftTabs::setGeometryTwips(CommandSave, SftTabs::left(CommandSave), top,
                                  CommandSave->width() * common::twips::kParPixel,
                                  CommandSave->height() * common::twips::kParPixel);
        H = top - kSetupButtonGap - SftTabs::top(SftTabsOptions);
        // A window too small for the tab control leaves it no height.
        H = std::max(H, 0);
        SftTabs::setGeometryTwips(SftTabsOptions, SftTabs::left(SftTabsOptions),
                                  SftTabs::top(SftTabsOptions),
                                  SftTabsOptions->width() * common::twips::kParPixel, H);
    });
    SftTabsOptions_Switched();
}

void FrmSetup::placeShape(SftTabs* tabs, Shape* shape, const QString& procedure) {
    common::ErrorScope scope(kSetupModule + procedure);
    scope.step([&] {
        shape->lower();
        const int backgroundWidth =
            tabs->width() * common::twips::kParPixel - SftTabs::kPageWidthMargin;
        const int backgroundHeight =
            tabs->height() * common::twips::kParPixel - SftTabs::kPageHeightMargin;
        SftTabs::setGeometryTwips(shape, SftTabs::kPageLeft, SftTabs::kPageTop,
                                  std::max(backgroundWidth, 0), std::max(backgroundHeight, 0));
    });
}

void FrmSetup::SftTabsOptions_Switched() {
    placeShape(SftTabsOptions, ShapeFond[0], u"SftTabsOptions_Switched"_s);
    // The background shape goes with the first page; the pages without a tab control of their
    // own ("Son", "FTP", "Log") would show the tab pane's paler colour, so each page is filled
    // with the shape's colour, which the look sets.
    if (SftTabsOptions != nullptr && ShapeFond[0] != nullptr) {
        for (int i = 0; i < SftTabsOptions->pageCount(); ++i) {
            QWidget* page = SftTabsOptions->page(i);
            QPalette colours = page->palette();
            colours.setColor(QPalette::Window, ShapeFond[0]->fillColor());
            page->setPalette(colours);
            page->setAutoFillBackground(true);
        }
    }
}

void FrmSetup::SftTabsGeneral_Switched() {
    placeShape(SftTabsGeneral, ShapeFond[3], u"SftTabsGeneral_Switched"_s);
}

void FrmSetup::SftTabsPeripheriques_Switched() {
    placeShape(SftTabsPeripheriques, ShapeFond[1], u"SftTabsPeripheriques_Switched"_s);
}

void FrmSetup::SftTabsConvert_Switched() {
    placeShape(SftTabsConvert, ShapeFond[2], u"SftTabsConvert_Switched"_s);
}

void FrmSetup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window first lays out before it is shown, and keeps its controls inside it once shown:
    // the background then follows the tab control's width.
    SftTabsOptions_Switched();
    refreshLogView();
    m_logTimer->start();
}

void FrmSetup::hideEvent(QHideEvent* event) {
    m_logTimer->stop();
    QWidget::hideEvent(event);
}

void FrmSetup::refreshLogView() {
    // The log list changes with every line: the page copies it while shown, never per line.
    if (!isVisible() || SftTabsOptions->currentWidget() != ListeLog->parentWidget()) {
        return;
    }
    const QStringList& lines = common::logControls().ListeLog;
    if (ListeLog->count() == lines.size()) {
        bool same = true;
        for (int i = 0; i < ListeLog->count() && same; ++i) {
            same = ListeLog->item(i)->text() == lines[i];
        }
        if (same) {
            return;
        }
    }
    ListeLog->setUpdatesEnabled(false);
    ListeLog->clear();
    ListeLog->addItems(lines);
    ListeLog->scrollToBottom();
    ListeLog->setUpdatesEnabled(true);
}

void FrmSetup::CheckReboot_Click() {
    // The load ticks the box from the settings file: the shortcut stays as it is.
    if (Lib_Public::PbBSetupChargement) {
        return;
    }
    // A failing step is skipped silently: the shortcut maker logs its own failures.
    common::ErrorScope scope(u"FrmSetup:CheckReboot_Click"_s);
    int32_t delay = scope.ignoring(
        [&] { return common::toInt32(common::leadingNumber(TexteRebootTemporisation->Text())); },
        int32_t{0});
    scope.ignoring([&] {
        Lib_Main::CreateShortCutLaunchBroadcasting(CheckReboot->Value() == 1, delay,
                                                   u"FrmSetup:CheckReboot_Click"_s);
    });
    Lib_Public::PbBSetupModifGeneral = true;
}

void FrmSetup::ComboPeripherique_Click(int16_t Index) {
    common::ErrorScope scope(kSetupModule + u"ComboPeripherique_Click"_s);
    // The output stays on the device it was opened with: the choice is for the next start.
    scope.step([&] {
        const ComboBox* combo = element(ComboPeripherique, Index);
        Lib_DirectX::outputRecord(Index).Peripherique = static_cast<int16_t>(combo->ListIndex());
    });
    if (!Lib_Public::PbBSetupChargement) {
        Lib_Public::PbBSetupModifGeneral = true;
    }
}

void FrmSetup::SliderAnalogLevelOut_Scroll(int16_t Index) {
    common::ErrorScope scope(kSetupModule + u"SliderAnalogLevelOut_Scroll"_s);
    // The position: during a user's move the value follows only after this event.
    const auto level = [&] {
        return static_cast<float>(element(SliderAnalogLevelOut, Index)->sliderPosition());
    };
    scope.step([&] { Lib_Public::outputLevel(Index).Niveau1 = level(); });
    scope.step([&] { Lib_Public::outputLevel(Index).Niveau2 = level(); });
    scope.step([&] { DirectXPipeSetLevelOut(Index); });
    if (!Lib_Public::PbBSetupChargement) {
        Lib_Public::PbBSetupModifGeneral = true;
    }
}

void FrmSetup::DirectXPipeSetLevelOut(int16_t n) {
    const QString caller = kSetupModule + u"DirectXPipeSetLevelOut"_s;
    common::ErrorScope scope(caller);
    Lib_DirectX::applyOutputLevel(scope, n, kLastPlayer, caller, u"Analog  Level set to : "_s,
                                  true);
}

void FrmSetup::CommandDossier_Click(int16_t Index) {
    common::ErrorScope scope(u"FrmSetup:CommandDossier_Click"_s);
    scope.step([&] {
        TextBox* box = TexteDossier.at(static_cast<std::size_t>(Index));
        const QString chosen = Lib_Main::SelectionDossier(this, box->Text(), QString());
        if (chosen != u"*"_s) {
            box->setText(Lib_Public::CheckRep(chosen));
        }
    });
}

void FrmSetup::CommandArticleDossierSon_Click() {
    common::ErrorScope scope(u"FrmSetup:CommandArticleDossierSon_Click"_s);
    scope.step([&] {
        const QString chosen =
            Lib_Main::SelectionDossier(this, TextArticleDossierSons->Text(), QString());
        if (chosen != u"*"_s) {
            TextArticleDossierSons->setText(chosen);
        }
    });
}

/*
 * Builds and runs the about box, with its version label and a button that starts the system
 * information program. The box exists as one shared instance: showModeless fetches and shows it,
 * while OK, reject and the window's close button all end in unload. StartSysInfo finds the program
 * through two registry places read by GetKeyValue and shows a single message whatever goes wrong.
 * Keys pressed here are handed on to the main window and the shared key state.
 */
#include "mainwindow/frm_about.h"

#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/errors.h"
#include "common/key_preview.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_infos_fichier.h"
#include "common/lib_main_ini.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_fenetres.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/systeme_systray.h"
#include "platform/win/ansi.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"

using namespace Qt::StringLiterals;

namespace {

// Where the system information program is recorded: its full path, else its folder.
const QString gREGKEYSYSINFO = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s;
const QString gREGVALSYSINFO = u"PATH"_s;
const QString gREGKEYSYSINFOLOC = u"SOFTWARE\\Microsoft\\Shared Tools Location"_s;
const QString gREGVALSYSINFOLOC = u"MSINFO"_s;
const QString kProgrammeInfos = u"\\MSINFO32.EXE"_s;

QFrame* line(QWidget* parent, const QString& name, const QColor& colour) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(u"background-color: %1; border: none;"_s.arg(colour.name()));
    return line;
}

} // namespace

FrmAbout::FrmAbout() {
    setObjectName(u"FrmAbout"_s);
    // Owned by the main window: centred on it and out of the taskbar.
    QWidget* owner = Frm_Main::isLoaded() ? Frm_Main::instance() : nullptr;
    setParent(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(u"À propos de Tarvik Feedmill"_s);

    picIcon = new QLabel(this);
    picIcon->setObjectName(u"picIcon"_s);
    picIcon->setPixmap(mainwindow::programIcon().pixmap(32, 32));
    lblTitle = new QLabel(u"Tarvik Feedmill"_s, this);
    lblTitle->setObjectName(u"lblTitle"_s);
    QFont title(u"Arial"_s);
    title.setPointSizeF(15.75);
    title.setBold(true);
    lblTitle->setFont(title);
    lblVersion = new QLabel(u"Version"_s, this);
    lblVersion->setObjectName(u"lblVersion"_s);
    QFont version(u"Arial"_s);
    version.setPointSizeF(9.75);
    lblVersion->setFont(version);
    Line1[0] = line(this, u"Line1_0"_s, Qt::white);
    Line1[1] = line(this, u"Line1_1"_s, Qt::gray);
    cmdOK = new QPushButton(u"OK"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdSysInfo = new QPushButton(u"&Infos système..."_s, this);
    cmdSysInfo->setObjectName(u"cmdSysInfo"_s);
    // With auto-default off, this button does not take the Enter key over from OK when it has the
    // focus.
    cmdSysInfo->setAutoDefault(false);

    auto* top = new QGridLayout;
    top->addWidget(picIcon, 0, 0, 2, 1, Qt::AlignTop);
    top->addWidget(lblTitle, 0, 1);
    top->addWidget(lblVersion, 1, 1);
    top->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* form = new QVBoxLayout(this);
    form->addLayout(top);
    form->addStretch();
    // Grey directly above white makes the two one-pixel lines look like an engraved groove.
    form->addWidget(Line1[1]);
    form->addWidget(Line1[0]);
    form->addLayout(buttons);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    form->setSizeConstraint(QLayout::SetFixedSize);
    common::refuseMaximize(this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
    new common::KeyPreview(
        this, [this](int key, int16_t shift) { Form_KeyDown(common::keyCode(key), shift); },
        [this](int key, int16_t shift) { Form_KeyUp(common::keyCode(key), shift); });
}

void FrmAbout::showModeless() {
    FrmAbout* box = instance();
    // Only a hidden box is centred, so one that the user has moved stays where it is. adjustSize
    // comes first because centring needs the final size.
    if (QWidget* owner = box->parentWidget(); owner != nullptr && !box->isVisible()) {
        box->adjustSize();
        platform::win::centerOnOwner(box, owner);
    }
    box->show();
    box->raise();
    box->activateWindow();
}

void FrmAbout::Form_Load() {
    common::ErrorScope scope(u"FrmAbout:Form_Load"_s);
    scope.step([&] { lblVersion->setText(u"Version "_s + Lib_Main::VersionApplication()); });
}

void FrmAbout::cmdOk_Click() {
    unload();
}

// Qt calls this for the Escape key; going through cmdOk_Click unloads the box instead of just
// hiding it.
void FrmAbout::reject() {
    cmdOk_Click();
}

void FrmAbout::closeEvent(QCloseEvent* event) {
    event->accept();
    // isLoaded() is asked first because instance() is also what showModeless uses to obtain a box.
    // The comparison keeps a box that is no longer the current one from unloading another.
    if (isLoaded() && instance() == this) {
        unload();
    }
}

void FrmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

void FrmAbout::StartSysInfo() {
    const auto unavailable = [] {
        platform::win::MsgBox(u"Les informations système ne sont pas disponibles actuellement"_s,
                              platform::win::mb::vbOKOnly + platform::win::mb::vbCritical,
                              mainwindow::mainWindowTitle());
    };
    // A failure on the way is not logged: the user gets the same message as for a missing program.
    common::ErrorScope scope(u"FrmAbout:StartSysInfo"_s);
    // The body reports its own failures and returns normally, which still counts as having run;
    // `ran` is false only when an error broke it off. So the user sees one message, not two.
    const bool ran = scope.ignoring([&] {
        QString SysInfoPath;
        // The first key holds the complete path. The second holds only a folder, so a folder of
        // C:\Tools becomes C:\Tools\MSINFO32.EXE, and that file must exist before it is used.
        if (!GetKeyValue(Lib_Main::HKEY_LOCAL_MACHINE, gREGKEYSYSINFO, gREGVALSYSINFO,
                         SysInfoPath)) {
            if (!GetKeyValue(Lib_Main::HKEY_LOCAL_MACHINE, gREGKEYSYSINFOLOC, gREGVALSYSINFOLOC,
                             SysInfoPath) ||
                !Lib_Main::File_Exist(SysInfoPath + kProgrammeInfos, u"FrmAbout:StartSysInfo"_s,
                                      false)) {
                unavailable();
                return;
            }
            SysInfoPath += kProgrammeInfos;
        }
        // Not waited for: the about box stays usable.
        if (platform::win::startProcess(platform::win::toNativePath(SysInfoPath), {}) == 0) {
            unavailable();
        }
    });
    if (!ran) {
        unavailable();
    }
}

// Returns true as soon as the value exists, even if it is not text; KeyVal is then empty. It is
// cleared first so that a failed lookup leaves no earlier path behind.
bool FrmAbout::GetKeyValue(int32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal) {
    KeyVal.clear();
    platform::win::registry::RegValue value;
    if (platform::win::registry::queryValue(KeyRoot, KeyName, SubKeyRef, value) !=
        platform::win::registry::kErrorSuccess) {
        return false;
    }
    QByteArray octets = value.data;
    // Registry text is normally stored with its closing zero byte, which would otherwise become
    // part of the path. One byte at most is removed.
    if (octets.endsWith('\0')) {
        octets.chop(1);
    }
    // Only a text value names a program; any other type gives no usable path.
    if (value.type == platform::win::registry::kRegSz) {
        KeyVal = platform::win::fromAnsi(octets);
    }
    return true;
}

void FrmAbout::Form_KeyDown(int16_t KeyCode, int16_t Shift) {
    common::ErrorScope scope(u"FrmAbout:Form_KeyDown"_s);
    // Errors of the keyboard entry are ignored here.
    scope.ignoring([&] {
        if (Frm_Main::isLoaded()) {
            int16_t TouchesUtilisees = 0;
            bool SendUDP = false;
            // Lets the main window's keyboard shortcuts work while this box has the focus. The
            // last two arguments are required by the call, but their results are not used here.
            Frm_Main::instance()->GestionClavier(KeyCode, Shift, TouchesUtilisees, SendUDP);
        }
    });
}

// Only the modifier state matters on release: it is passed on so that the shared record does not
// keep a key as held after it was let go in this box.
void FrmAbout::Form_KeyUp(int16_t, int16_t Shift) {
    Lib_Main::TouchesEnfoncees(Shift);
}

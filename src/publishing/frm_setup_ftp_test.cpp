// The FTP test window: its controls, the connection button, the walk of TesterCnx, copying the
// settings back, load, unload and close. The browser's members are in frm_setup_ftp_browser.cpp.
#include "publishing/frm_setup_ftp_test.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QStyle>
#include <QTimer>
#include <QTreeWidgetItem>
#include <array>
#include <utility>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_public_fenetres.h"
#include "common/show_on_top.h"
#include "common/twips.h"
#include "common/window_place.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main_access.h"
#include "platform/controls/check_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "publishing/file_transfer.h"
#include "publishing/folder_walk.h"
#include "publishing/ftp_browser.h"
#include "publishing/ftp_field_boxes.h"
#include "publishing/ftp_test_callers.h"
#include "publishing/remote_path.h"

using namespace Qt::StringLiterals;
using common::twips::toPixels;
using platform::controls::CheckBox;
using platform::controls::ListView;
using platform::controls::TextBox;

namespace {

using publishing::kFtpTestModule;

// The window's design, in twips: its outer size, then each control's place (left, top, width,
// height; a label's size follows its text).
constexpr int kOuterWidth = 8205;
constexpr int kOuterHeight = 6060;
constexpr QRect kFrameConnect(0, 0, 6555, 1995);
constexpr QPoint kLabelServer(120, 420);
constexpr QRect kEditServerName(1200, 360, 2535, 285);
constexpr QPoint kLabelPort(3960, 420);
constexpr QRect kEditPort(4380, 360, 675, 285);
constexpr QPoint kLabelTimeout(5220, 420);
constexpr QRect kEditTimeout(5940, 360, 435, 285);
constexpr QRect kChkSecure(1200, 780, 1635, 195);
constexpr QPoint kLabelUserName(120, 1140);
constexpr QRect kEditUserName(1200, 1080, 2535, 285);
constexpr QPoint kLabelPassword(120, 1500);
constexpr QRect kEditPassword(1200, 1500, 2535, 285);
constexpr QRect kCmdConnect(6780, 120, 1335, 375);
constexpr QPoint kLabelRemoteFolder(60, 2160);
constexpr QRect kEditRemoteFolder(1200, 2100, 5355, 285);
constexpr QRect kCmdUp(6660, 2100, 1455, 315);
constexpr QRect kListFiles(0, 2520, 8145, 3075);
constexpr QRect kCommandTransferer(6000, 5640, 1035, 375);
constexpr QRect kCommandFermer(7080, 5640, 1035, 375);

// The browser's columns: caption and width in twips.
struct ColumnDesign {
    const char16_t* caption;
    int width;
};
constexpr std::array<ColumnDesign, 6> kListFilesColumns{{{u"Name", 2000},
                                                         {u"Size", 1000},
                                                         {u"Permissions", 1000},
                                                         {u"Date", 2000},
                                                         {u"Owner", 1000},
                                                         {u"Group", 1000}}};

// The connection button's captions, which are the window's connection state.
const QString kConnect = u"Connect"_s;
const QString kCancel = u"Cancel"_s;
const QString kDisconnect = u"Disconnect"_s;

constexpr int32_t kSecureOptions = 8192;
constexpr int32_t kControlMode = 1;
using publishing::kEnterKeyAscii;

// The client area of the design's outer size, grown to hold every control of the design: that
// size leaves the bottom buttons below the client area and the list past its right edge. Under
// the buttons stays the margin that the connection button keeps above it.
QSize clientSize() {
    QRect controls;
    for (const QRect& r : {kFrameConnect, kEditServerName, kEditPort, kEditTimeout, kChkSecure,
                           kEditUserName, kEditPassword, kCmdConnect, kEditRemoteFolder, kCmdUp,
                           kListFiles, kCommandTransferer, kCommandFermer}) {
        controls |= r;
    }
    const QSize design(kOuterWidth - common::twips::kNonClientWidth,
                       kOuterHeight - common::twips::nonClientHeight());
    const QSize needed(controls.right() + 1, controls.bottom() + 1 + kCmdConnect.top());
    return toPixels(design.expandedTo(needed));
}

QLabel* ftpTestLabel(const QString& text, QWidget* parent, const QString& name, QPoint twips) {
    auto* l = new common::AutoSizeLabel(parent);
    l->setObjectName(name);
    l->setText(text);
    l->move(toPixels(twips));
    return l;
}

TextBox* ftpTestBox(QWidget* parent, const QString& name, const QRect& twips) {
    auto* box = new TextBox(parent);
    box->setObjectName(name);
    box->setGeometry(toPixels(twips));
    return box;
}

QPushButton* ftpTestButton(const QString& caption, QWidget* parent, const QString& name,
                           const QRect& twips) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(toPixels(twips));
    b->setAutoDefault(false);
    return b;
}

} // namespace

FrmSetupFTPTest::FrmSetupFTPTest()
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(u"FrmSetupFTPTest"_s);
    setWindowTitle(u"Test FTP"_s);
    setFixedSize(clientSize());
    common::refuseMaximize(this);

    frameConnect = new QGroupBox(u"Paramètres"_s, this);
    frameConnect->setObjectName(u"frameConnect"_s);
    frameConnect->setGeometry(toPixels(kFrameConnect));
    labelServer = ftpTestLabel(u"Server Name:"_s, frameConnect, u"labelServer"_s, kLabelServer);
    editServerName = ftpTestBox(frameConnect, u"editServerName"_s, kEditServerName);
    labelPort = ftpTestLabel(u"Port:"_s, frameConnect, u"labelPort"_s, kLabelPort);
    editPort = ftpTestBox(frameConnect, u"editPort"_s, kEditPort);
    editPort->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editPort->setText(u"21"_s);
    labelTimeout = ftpTestLabel(u"Timeout:"_s, frameConnect, u"labelTimeout"_s, kLabelTimeout);
    editTimeout = ftpTestBox(frameConnect, u"editTimeout"_s, kEditTimeout);
    editTimeout->setText(u"60"_s);
    chkSecure = new CheckBox(u"Secure"_s, frameConnect);
    chkSecure->setObjectName(u"chkSecure"_s);
    chkSecure->setGeometry(toPixels(kChkSecure));
    labelUserName = ftpTestLabel(u"User Name:"_s, frameConnect, u"labelUserName"_s, kLabelUserName);
    editUserName = ftpTestBox(frameConnect, u"editUserName"_s, kEditUserName);
    labelPassword = ftpTestLabel(u"Password:"_s, frameConnect, u"labelPassword"_s, kLabelPassword);
    editPassword = ftpTestBox(frameConnect, u"editPassword"_s, kEditPassword);
    editPassword->setPasswordMask(true);
    cmdConnect = ftpTestButton(kConnect, this, u"cmdConnect"_s, kCmdConnect);
    cmdConnect->setDefault(true);
    labelRemoteFolder =
        ftpTestLabel(u"Dossier"_s, this, u"labelRemoteFolder"_s, kLabelRemoteFolder);
    editRemoteFolder = ftpTestBox(this, u"editRemoteFolder"_s, kEditRemoteFolder);
    cmdUp = ftpTestButton(u"Dossier parent"_s, this, u"cmdUp"_s, kCmdUp);
    cmdUp->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    listFiles = new ListView(this);
    listFiles->setObjectName(u"listFiles"_s);
    listFiles->setGeometry(toPixels(kListFiles));
    CommandTransferer =
        ftpTestButton(u"Transférer"_s, this, u"CommandTransferer"_s, kCommandTransferer);
    CommandFermer = ftpTestButton(u"Fermer"_s, this, u"CommandFermer"_s, kCommandFermer);
    FileTransfer1 = new publishing::FileTransfer(this);
    FileTransfer1->setObjectName(u"FileTransfer1"_s);
    // Folder changes reach the server as the user and the walk give them.
    FileTransfer1->FoldersAsGiven = true;

    connect(cmdConnect, &QPushButton::clicked, this, [this] { cmdConnect_Click(); });
    connect(CommandTransferer, &QPushButton::clicked, this, [this] { CommandTransferer_Click(); });
    connect(CommandFermer, &QPushButton::clicked, this, [this] { CommandFermer_Click(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdUp_Click(); });
    connect(listFiles, &ListView::DblClick, this, [this] { listFiles_DblClick(); });
    connect(listFiles, &ListView::ColumnClick, this,
            [this](int column) { listFiles_ColumnClick(column + 1); });
    for (TextBox* box : {editUserName, editPassword, editRemoteFolder}) {
        box->installEventFilter(this);
    }
}

FrmSetupFTPTest* FrmSetupFTPTest::showOver(QWidget* owner) {
    FrmSetupFTPTest* window = instance();
    common::showOnTop(window, owner);
    return window;
}

void FrmSetupFTPTest::message(const QString& text) {
    static_cast<void>(platform::win::MsgBox(text, platform::win::mb::vbCritical,
                                            mainwindow::mainWindowTitle(), this));
}

QString FrmSetupFTPTest::errorText() const {
    return publishing::ftpErrorInFrench(FileTransfer1->lastFailure(), FileTransfer1->ErrorText());
}

void FrmSetupFTPTest::Form_Load() {
    common::ErrorScope scope(kFtpTestModule + u"Form_Load"_s);
    scope.step([&] { Lib_Look::LookFenetre(this, 1); });
    scope.step([&] { Lib_Public::restoreOrCenterPosition(this, QString()); });
    scope.step([&] { FileTransfer1->ControlMode = kControlMode; });
    scope.step([&] {
        PvISortKey = 0;
        PvISortOrder = 0;
        for (size_t i = 0; i < kListFilesColumns.size(); ++i) {
            listFiles->ColumnHeaderAdd(QString(), QString::fromUtf16(kListFilesColumns[i].caption),
                                       kListFilesColumns[i].width);
        }
    });
    scope.step([&] { cmdUp->setEnabled(false); });
}

void FrmSetupFTPTest::Form_Unload() {
    common::ErrorScope scope(kFtpTestModule + u"Form_Unload"_s);
    m_unloaded = true;
    // A call that still waits for the server ends now; the window goes once it has returned.
    if (m_waiting > 0) {
        FileTransfer1->Cancel();
    }
    scope.step([&] { Lib_Public::PositionFeuilleSauvegarde(this, QString()); });
}

void FrmSetupFTPTest::closeEvent(QCloseEvent* event) {
    // The close box unloads the window without pressing "Disconnect".
    event->accept();
    if (isLoaded() && instance() == this) {
        unload();
    }
}

bool FrmSetupFTPTest::event(QEvent* event) {
    if (event->type() == QEvent::DeferredDelete && m_waiting > 0) {
        m_deleteAfterWait = true;
        return true;
    }
    return QWidget::event(event);
}

void FrmSetupFTPTest::deleteAfterWait() {
    // From the event loop, once the handler that held it back has returned.
    QTimer::singleShot(0, this, [this] { delete this; });
}

void FrmSetupFTPTest::keyPressEvent(QKeyEvent* event) {
    // Enter elsewhere than in the folder box presses the button that has the focus, else the
    // default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* pressed = focused != nullptr ? focused : cmdConnect;
        if (pressed->isEnabled()) {
            pressed->click();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FrmSetupFTPTest::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == editUserName) {
            editUserName_GotFocus();
        } else if (watched == editPassword) {
            editPassword_GotFocus();
        }
    } else if (watched == editRemoteFolder && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            int16_t ascii = kEnterKeyAscii;
            editRemoteFolder_KeyPress(ascii);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmSetupFTPTest::TesterCnx(const QString& Serveur, int32_t NoPort, const QString& User,
                                const QString& PW, const QString& Dossier, int16_t Index) {
    // A window that never had a place of its own opens where it hides least of the fields that
    // called it, so that the user can still read and correct them beside it.
    common::placeClearOf(this, publishing::ftpTestCallers(Index));
    Waiting waiting(*this);
    // A call still waits for the server (an earlier request's, or the user's): the program ends
    // that attempt itself, without a box, and this request runs once the call has returned.
    if (m_calls > 0) {
        m_nextRequest = Request{.server = Serveur,
                                .port = NoPort,
                                .user = User,
                                .password = PW,
                                .folder = Dossier,
                                .index = Index};
        FileTransfer1->Cancel();
        return;
    }
    runRequest(Serveur, NoPort, User, PW, Dossier, Index);
}

void FrmSetupFTPTest::settleLater() {
    QTimer::singleShot(0, this, [this] { settle(); });
}

void FrmSetupFTPTest::settle() {
    if (m_unloaded) {
        return;
    }
    if (m_calls > 0) {
        // A call began since: it ends the same way and settles once it has returned.
        if (m_nextRequest) {
            FileTransfer1->Cancel();
        }
        return;
    }
    // The goodbye owed to the connection ended during its call, unless the user has connected
    // again since (a new connect says its own goodbye first).
    if (std::exchange(m_disconnectOwed, false) && cmdConnect->text() == kConnect) {
        disconnectControl();
    }
    if (!m_nextRequest) {
        return;
    }
    const Request r = *std::exchange(m_nextRequest, std::nullopt);
    TesterCnx(r.server, r.port, r.user, r.password, r.folder, r.index);
}

void FrmSetupFTPTest::disconnectControl() {
    // The goodbye waits for the server's reply too: a request meanwhile ends it like any call.
    static_cast<void>(serverCall([&] {
        FileTransfer1->Disconnect();
        return int32_t{0};
    }));
}

void FrmSetupFTPTest::setConnectState(const QString& caption) {
    cmdConnect->setText(caption);
    if (caption != kDisconnect) {
        cmdUp->setEnabled(false);
    }
}

void FrmSetupFTPTest::runRequest(const QString& Serveur, int32_t NoPort, const QString& User,
                                 const QString& PW, const QString& Dossier, int16_t Index) {
    Waiting waiting(*this);
    common::ErrorScope scope(kFtpTestModule + u"TesterCnx"_s);
    const int request = ++m_requests;
    const int attempt = m_attempt;
    // A later request, the user's "Disconnect" or the window's unload takes over from this one.
    const auto overtaken = [&] { return ended(attempt) || request != m_requests; };
    // A window still connected from an earlier request ends that connection first, so that the
    // one press below connects and the walk reaches this request's folder.
    if (cmdConnect->text() == kDisconnect) {
        scope.step([&] { cmdConnect_Click(); });
        if (overtaken()) {
            return;
        }
    }
    m_listedFolder.clear();
    scope.step([&] {
        editServerName->setText(Serveur);
        editPort->setText(QString::number(NoPort));
        editUserName->setText(User);
        editPassword->setText(PW);
        setFolderBox(u"/"_s);
        PvIIndex = Index;
    });
    if (TesterCnxObserver::observed()) {
        TesterCnxObserver::notify(Serveur, NoPort, User, PW, Dossier, Index);
        return;
    }
    if (Serveur.trimmed().isEmpty()) {
        return;
    }
    scope.step([&] { cmdConnect_Click(); });
    if (overtaken()) {
        return;
    }
    Lib_Main::DoEvents();
    if (overtaken()) {
        return;
    }
    for (const QString& name : publishing::walkSegments(Dossier)) {
        QTreeWidgetItem* found = nullptr;
        for (int row = 0; row < listFiles->topLevelItemCount() && found == nullptr; ++row) {
            QTreeWidgetItem* item = listFiles->topLevelItem(row);
            if (item->text(publishing::browser_column::Name) == name &&
                publishing::isFolderRow(item->text(publishing::browser_column::Permissions))) {
                found = item;
            }
        }
        if (found == nullptr) {
            continue;
        }
        listFiles->clearSelection();
        found->setSelected(true);
        listFiles->setCurrentItem(found, 0, QItemSelectionModel::NoUpdate);
        scope.step([&] { listFiles_DblClick(); });
        if (overtaken()) {
            return;
        }
        Lib_Main::DoEvents();
        if (overtaken()) {
            return;
        }
    }
}

void FrmSetupFTPTest::cmdConnect_Click() {
    Waiting waiting(*this);
    common::ErrorScope scope(kFtpTestModule + u"cmdConnect_Click"_s);
    const QString caption = cmdConnect->text();
    if (caption == kConnect) {
        bool ready = false;
        scope.step([&] {
            const publishing::TestConnection settings = publishing::testConnection(
                editServerName->Text(), editPort->Text(), editTimeout->Text(), editUserName->Text(),
                editPassword->Text());
            FileTransfer1->ServerName = settings.server;
            FileTransfer1->Port = settings.port;
            FileTransfer1->Timeout = settings.timeoutSeconds;
            FileTransfer1->UserName = settings.user;
            FileTransfer1->Password = settings.password;
            if (chkSecure->Value() == 1) {
                FileTransfer1->Secure = true;
                FileTransfer1->SecureOptions = kSecureOptions;
            } else {
                FileTransfer1->Secure = false;
            }
            ready = true;
        });
        if (!ready) {
            return;
        }
        setCursor(Qt::WaitCursor);
        setConnectState(kCancel);
        m_listedFolder.clear();
        const int attempt = m_attempt;
        const int32_t code = serverCall([&] { return FileTransfer1->Connect(); });
        if (m_unloaded) {
            return;
        }
        if (ended(attempt)) {
            // The program ended this attempt for a later request: no box, no listing; that
            // request runs next, from the event loop, once this press has returned.
            unsetCursor();
            setConnectState(code == 0 && attempt == m_attempt ? kDisconnect : kConnect);
            cmdConnect->setEnabled(true);
            return;
        }
        if (code != 0) {
            message(u"Echec de la connexion. Erreur: \r\n"_s + errorText());
            unsetCursor();
            setConnectState(kConnect);
            cmdConnect->setEnabled(true);
            return;
        }
        unsetCursor();
        setConnectState(kDisconnect);
        editRemoteFolder->setFocus();
        scope.step([&] { ListDir(); });
        if (!ended(attempt) && cmdConnect->text() == kDisconnect) {
            cmdUp->setEnabled(true);
        }
        return;
    }
    if (caption == kCancel) {
        // The user's cancel ends the attempt as it stands: a request kept for after it goes too.
        m_nextRequest.reset();
        FileTransfer1->Cancel();
        unsetCursor();
        cmdConnect->setEnabled(false);
        return;
    }
    scope.step([&] {
        if (m_calls > 0) {
            // A listing or a folder change still waits: it ends now without a word, and the
            // goodbye goes once it has returned.
            ++m_attempt;
            m_disconnectOwed = true;
            FileTransfer1->Cancel();
        } else {
            disconnectControl();
        }
        unsetCursor();
        setConnectState(kConnect);
        listFiles->clear();
        m_listedFolder.clear();
    });
}

void FrmSetupFTPTest::CommandTransferer_Click() {
    common::ErrorScope scope(kFtpTestModule + u"CommandTransferer_Click"_s);
    scope.step([&] {
        publishing::FtpFieldBoxes target;
        switch (publishing::transferTarget(PvIIndex)) {
        case publishing::TransferTarget::FtpRow:
            target = publishing::optionsFtpRow(PvIIndex);
            break;
        case publishing::TransferTarget::ShowPage:
            target = publishing::showPageFtpBoxes();
            break;
        case publishing::TransferTarget::Nowhere:
            return;
        }
        if (!target.complete()) {
            return;
        }
        // The fields as they stand, spaces included; the time-out, "Secure" and the mode stay.
        publishing::writeField(target.server, editServerName->Text());
        publishing::writeField(target.port, editPort->Text());
        publishing::writeField(target.user, editUserName->Text());
        publishing::writeField(target.password, editPassword->Text());
        const publishing::FolderHandOver folder = publishing::folderHandOver(
            editRemoteFolder->Text(), m_listedFolder, target.folder->Text());
        if (folder.written) {
            publishing::writeField(target.folder, *folder.written);
        }
        if (folder.notice) {
            message(*folder.notice);
        }
    });
}

void FrmSetupFTPTest::CommandFermer_Click() {
    Waiting waiting(*this);
    common::ErrorScope scope(kFtpTestModule + u"CommandFermer_Click"_s);
    if (cmdConnect->text() == kDisconnect) {
        scope.step([&] { cmdConnect_Click(); });
    }
    if (isLoaded() && instance() == this) {
        unload();
    }
}

void FrmSetupFTPTest::editUserName_GotFocus() {
    editUserName->selectAll();
}

void FrmSetupFTPTest::editPassword_GotFocus() {
    editPassword->selectAll();
}

// The publication page: its FTP control, its boxes and buttons, the connection with the feed's
// settings or the page's, the walk into the remote folder, the uploads and their progress.
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <limits>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_log.h"
#include "common/numbers.h"
#include "feed/flux.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "publishing/file_transfer.h"
#include "publishing/folder_walk.h"
#include "publishing/ftp_error_flags.h"
#include "publishing/lib_podcast.h"
#include "publishing/listing_row.h"
#include "publishing/log_safe_text.h"
#include "publishing/remote_path.h"
#include "publishing/request_runner.h"
#include "tags/interrupted_tag_changes.h"

using namespace Qt::StringLiterals;
using platform::controls::ComboBox;
using platform::controls::SftTabs;
using platform::controls::TextBox;

namespace {

// Design of the page, in twips of the tab control (its tabs take the first 360): the boxes and
// buttons in three rows above the list.
constexpr int kRowConnection = 480;
constexpr int kRowFolder = 900;
constexpr int kRowUpload = 1360;
constexpr int kBoxHeight = 315;
constexpr int kPageCommandHeight = 375;
constexpr QRect kTxtServer(120, kRowConnection, 2800, kBoxHeight);
constexpr QRect kTextPort(3000, kRowConnection, 700, kBoxHeight);
constexpr QRect kTxtUser(3780, kRowConnection, 2200, kBoxHeight);
constexpr QRect kTxtPassword(6060, kRowConnection, 2200, kBoxHeight);
constexpr QRect kComboPublicationConnexion(8340, kRowConnection, 1500, kBoxHeight);
constexpr QRect kLabelDossierFTP(120, kRowFolder + 45, 1560, kBoxHeight);
constexpr QRect kTextDossierFTP(1700, kRowFolder, 3880, kBoxHeight);
// Button i starts at 5700 + i * (1350 + 100), so at 5700, 7150, 8600 and 10050. The last one ends
// at 11400, just inside the list's right edge at 120 + 11415 = 11535.
constexpr int kCommandLeft = 5700;
constexpr int kPageCommandWidth = 1350;
constexpr int kCommandGap = 100;
// Box i starts at 120 + i * (2400 + 80), so at 120, 2600 and 5080. The third ends at 7480, before
// ListeUploadFichier at 7700: a wider box or gap has to keep that distance.
constexpr int kUploadBoxWidth = 2400;
constexpr int kUploadBoxGap = 80;
constexpr QRect kListeUploadFichier(7700, kRowUpload, 3835, 1200);
// This place serves both the bar and the "nothing to send" label. It begins under
// ListeUploadFichier, which ends at 1360 + 1200 = 2560, and ends at 2935, above the list at 3060.
constexpr QRect kProgressBar(120, 2680, 11415, 255);
// The list keeps the bottom the main window's frame gives it.
constexpr QRect kListViewUnderRows(120, 3060, 11415, 4785);

// No member holds this label: buildPublicationPage gives it this object name and
// CommandPublication_Click looks it up by the same name, so both must use the constant.
const QString kNothingToSendLabel = u"LabelUploadAucunFichier"_s;

// A caption's position is the index its button passes to CommandPublication_Click, so the order
// must follow the cases there. The list needs at least one entry for each element of
// CommandPublication.
const QStringList kCommandCaptions{u"Connecter"_s, u"Actualiser"_s, u"Uploader"_s,
                                   u"Déconnecter"_s};

// The page becomes the box's Qt parent and deletes it; the pointers kept in the members own
// nothing.
TextBox* pageBox(QWidget* page, const QString& name, const QRect& twips) {
    auto* box = new TextBox(page);
    box->setObjectName(name);
    SftTabs::setGeometryTwips(box, twips);
    return box;
}

void tracePublication(const QString& text, bool incident = false) {
    Lib_Public::TraceLog(-1, -1, -1, text, incident, true);
}

// Progress bars hold 32-bit counts: larger files move the bar in scaled steps.
void setProgress(QProgressBar* bar, qint64 current, qint64 total) {
    constexpr qint64 kLargest = std::numeric_limits<int>::max();
    // The + 1 makes up for the rounding down of the division. A total of 3,000,000,000 gives 1 + 1
    // = 2, so the maximum is 1,500,000,000, which fits an int; a scale of 1 would overflow it. A
    // total of 0 gives the range 0 to 0, which Qt shows as a busy bar.
    const qint64 scale = total > kLargest ? total / kLargest + 1 : 1;
    bar->setMaximum(static_cast<int>(total / scale));
    bar->setMinimum(0);
    // A current count above the total, as when the total is reported as 0, sets no value.
    if (total >= current) {
        bar->setValue(static_cast<int>(current / scale));
    }
}

} // namespace

// The page's buttons are off while one of its commands runs (its transfers wait processing
// window events), so that no button of the page starts another transfer or cuts this one.
class Frm_MainPublishing::TransferGuard {
public:
    explicit TransferGuard(Frm_MainPublishing& page)
        : page_(page) {
        page_.holdCommands(true);
    }
    // Releasing in the destructor covers the early returns of the commands too, so each hold gets
    // its one release.
    ~TransferGuard() { page_.holdCommands(false); }
    TransferGuard(const TransferGuard&) = delete;
    TransferGuard& operator=(const TransferGuard&) = delete;

private:
    Frm_MainPublishing& page_;
};

// Counts a command of the page's own: one that runs while no publication request does (a
// request's commands go through the same members).
class Frm_MainPublishing::OwnCommand {
public:
    explicit OwnCommand(Frm_MainPublishing& page)
        : page_(page)
        , own_(!publishing::requestRunning()) {
        if (own_) {
            ++page_.ownCommands_;
        }
    }
    ~OwnCommand() {
        // The mark lasts until the last own command has gone. With two of them nested, the inner
        // one brings the count from 2 to 1 and the outer one can still see that it was ended. A
        // request's command stops at own_ and leaves the count alone.
        if (own_ && --page_.ownCommands_ == 0) {
            page_.ownCommandEnded_ = false;
        }
    }
    OwnCommand(const OwnCommand&) = delete;
    OwnCommand& operator=(const OwnCommand&) = delete;

private:
    Frm_MainPublishing& page_;
    bool own_;
};

void Frm_MainPublishing::endOwnCommand() {
    // Without an own command, a Cancel here could cut a request's transfer, and the mark would
    // stay set with no OwnCommand to clear it.
    if (ownCommands_ == 0) {
        return;
    }
    // Set before Cancel, so that connectPage finds the mark as soon as its waiting call returns.
    ownCommandEnded_ = true;
    FileTransferUL[0]->Cancel();
}

void Frm_MainPublishing::holdCommands(bool hold) {
    // Only the first hold and the last release touch the buttons: 0 to 1 disables them, 1 to 2 and
    // back changes nothing, 1 to 0 enables them. Each release must match a hold: one too many
    // leaves -1, and the next hold would not see 0 and would leave the buttons on.
    const bool change = hold ? transfersRunning_++ == 0 : --transfersRunning_ == 0;
    if (!change) {
        return;
    }
    for (QPushButton* button : CommandPublication) {
        // The entries are null until buildPublicationPage has filled them, and a hold may come
        // before that.
        if (button != nullptr) {
            button->setEnabled(!hold);
        }
    }
}

void Frm_MainPublishing::buildPublicationPage(QWidget* page) {
    Frm_Main& main = self();
    // The page's commands use this pointer without a null check, so the page must be built before
    // any of them runs. The main window is its parent and deletes it.
    FileTransferUL[0] = new publishing::FileTransfer(&main);
    FileTransferUL[0]->setObjectName(u"FileTransferUL_0"_s);
    TxtServer = pageBox(page, u"TxtServer"_s, kTxtServer);
    TextPort = pageBox(page, u"TextPort"_s, kTextPort);
    TextPort->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TextPort->setPasswordMask(true);
    TxtUser = pageBox(page, u"TxtUser"_s, kTxtUser);
    TxtPassword = pageBox(page, u"TxtPassword"_s, kTxtPassword);
    TxtPassword->setPasswordMask(true);
    ComboPublicationConnexion = new ComboBox(page);
    ComboPublicationConnexion->setObjectName(u"ComboPublicationConnexion"_s);
    ComboPublicationConnexion->AddItem(u"Active"_s);
    ComboPublicationConnexion->AddItem(u"Passive"_s);
    SftTabs::setGeometryTwips(ComboPublicationConnexion, kComboPublicationConnexion);
    auto* folderLabel = new QLabel(u"Dossier en cours"_s, page);
    folderLabel->setObjectName(u"LabelDossierFTP"_s);
    SftTabs::setGeometryTwips(folderLabel, kLabelDossierFTP);
    TextDossierFTP = pageBox(page, u"TextDossierFTP"_s, kTextDossierFTP);
    TextDossierFTP->setLocked(true);
    for (size_t i = 0; i < CommandPublication.size(); ++i) {
        auto* button = new QPushButton(kCommandCaptions.at(static_cast<qsizetype>(i)), page);
        button->setObjectName(u"CommandPublication_%1"_s.arg(i));
        SftTabs::setGeometryTwips(
            button, QRect(kCommandLeft + static_cast<int>(i) * (kPageCommandWidth + kCommandGap),
                          kRowFolder, kPageCommandWidth, kPageCommandHeight));
        // The index is captured by value, so each button keeps its own after the loop. With the
        // main window as context, the connection ends when the window does.
        QObject::connect(button, &QPushButton::clicked, &main,
                         [this, i] { CommandPublication_Click(static_cast<int16_t>(i)); });
        CommandPublication[i] = button;
    }
    for (size_t i = 0; i < TexteUploadDossierCible.size(); ++i) {
        TexteUploadDossierCible[i] =
            pageBox(page, u"TexteUploadDossierCible_%1"_s.arg(i),
                    QRect(120 + static_cast<int>(i) * (kUploadBoxWidth + kUploadBoxGap), kRowUpload,
                          kUploadBoxWidth, kBoxHeight));
    }
    ListeUploadFichier = new QListWidget(page);
    ListeUploadFichier->setObjectName(u"ListeUploadFichier"_s);
    SftTabs::setGeometryTwips(ListeUploadFichier, kListeUploadFichier);
    // This box and TextDossierCible only carry text for "Uploader". Being hidden, they can share
    // the place of the server box.
    TxtFichier = pageBox(page, u"TxtFichier"_s, kTxtServer);
    TxtFichier->hide();
    TextDossierCible = pageBox(page, u"TextDossierCible"_s, kTxtServer);
    TextDossierCible->hide();
    // Where "Uploader" says that it has nothing to send: the progress bar's place, free while no
    // file goes.
    auto* nothingToSend = new QLabel(page);
    nothingToSend->setObjectName(kNothingToSendLabel);
    SftTabs::setGeometryTwips(nothingToSend, kProgressBar);
    // Created after the label that has the same place, so it is stacked above it and covers it
    // while a file goes.
    ProgressBar1 = new QProgressBar(page);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    SftTabs::setGeometryTwips(ProgressBar1, kProgressBar);
    ProgressBar1->hide();
    for (size_t i = 0; i < ProgressBar2.size(); ++i) {
        ProgressBar2[i] = new QProgressBar(page);
        ProgressBar2[i]->setObjectName(u"ProgressBar2_%1"_s.arg(i));
        ProgressBar2[i]->hide();
    }
    // The list already exists; here it only moves down to make room for the rows. Its bottom is at
    // 3060 + 4785 = 7845.
    SftTabs::setGeometryTwips(main.ListViewPublication[0], kListViewUnderRows);
    // The clicked item is not passed on: ULDbleClick looks for the selected row itself, which lets
    // walkInto use it by selecting a row.
    QObject::connect(main.ListViewPublication[0], &QTreeWidget::itemDoubleClicked, &main,
                     [this] { ULDbleClick(0); });
}

bool Frm_MainPublishing::connectPage(const QString& server, int32_t port, const QString& user,
                                     const QString& password) {
    publishing::FileTransfer& control = *FileTransferUL[0];
    // The control reads these members only in Connect, so they must all be set before that call.
    control.ServerName = server;
    control.Port = port;
    control.Timeout = 60;
    control.UserName = user;
    control.Password = password;
    control.Secure = false;
    self().setCursor(Qt::WaitCursor);
    const int32_t code = control.Connect();
    // Restored before the result is looked at, so that every return below leaves the normal
    // cursor.
    self().unsetCursor();
    if (code != 0) {
        // Both conditions count: a call that fails with another status has failed for a reason of
        // its own, even after endOwnCommand, and is logged as an incident.
        if (ownCommandEnded_ && code == static_cast<int32_t>(platform::ftp::FtpStatus::Cancelled)) {
            // Ended for a publication, which then connects itself: no failure of the page's.
            tracePublication(u"UL: FTP: Connect ended for a publication"_s);
            return false;
        }
        tracePublication(u"Err:  UL: FTP: Connect error: "_s + control.ErrorText(), true);
        return false;
    }
    // The connection counts as usable only while no upload error stands. The method can therefore
    // answer true with PvBConnecteFTP false, which LaunchUpLoad checks for.
    PvBConnecteFTP = !Lib_Public::PbBErrorUploadFTP;
    return true;
}

bool Frm_MainPublishing::uploadPage(const QString& localFile, const QString& remoteName) {
    publishing::FileTransfer& control = *FileTransferUL[0];
    // Connected once, before the first upload starts. Connecting again at each upload would move
    // the bar and write each notice several times over.
    if (PvTFTP == nullptr) {
        PvTFTP = &control;
        QObject::connect(
            PvTFTP, &publishing::FileTransfer::FileTransferProgress, &self(),
            [this](qint64 current, qint64 total) { PvTFTP_FileTransferProgress(current, total); });
        QObject::connect(PvTFTP, &publishing::FileTransfer::Notice, &self(),
                         [](const QString& text) {
                             tracePublication(u"UL: FTP: "_s + publishing::logSafeText(text));
                         });
    }
    // Must be set before UploadFile: the progress signals arrive during that call, and
    // PvTFTP_FileTransferProgress chooses its bar by this flag.
    PvBUploadEnCours = true;
    ProgressBar1->show();
    const int32_t code = control.UploadFile(localFile, remoteName);
    ProgressBar1->hide();
    if (!Lib_Public::PbBErrorUploadFTP) {
        PvBUploadEnCours = false;
    }
    if (code != 0) {
        tracePublication(u"Err:  UL: FTP: UploadFile error: "_s + remoteName + u": "_s +
                             control.ErrorText(),
                         true);
    }
    // LaunchUpLoad hands this result to its caller; the page's button ignores it and relies on the
    // log line.
    return code == 0;
}

void Frm_MainPublishing::disconnectPage() {
    // With no row left, a double-click finds nothing selected and asks nothing of a closed
    // connection.
    self().ListViewPublication[0]->clear();
    FileTransferUL[0]->Disconnect();
    PvBConnecteFTP = false;
}

void Frm_MainPublishing::walkInto(const QString& remoteFolder) {
    platform::controls::ListView* list = self().ListViewPublication[0];
    // Each level uses the rows that the level before it listed. For "/radio/news", the row "radio"
    // is opened, which refills the list, and "news" is then looked for among the new rows. The
    // first listing must be there before the walk starts.
    for (const QString& segment : publishing::walkSegments(remoteFolder)) {
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            // The name must match exactly, case included, and the row must be a folder: a file of
            // the same name is passed over.
            if (item->text(publishing::kColumnName) == segment &&
                item->text(publishing::kColumnPermissions).startsWith(u'd')) {
                // ULDbleClick takes the first selected row from the top, so an older selection
                // higher up would be opened instead.
                list->clearSelection();
                item->setSelected(true);
                ULDbleClick(0);
                Lib_Main::DoEvents();
                // The list has been refilled: `item` may be gone and `row` counted the rows of the
                // folder just left, so the search must not go on.
                break;
            }
        }
    }
}

bool Frm_MainPublishing::LaunchUpLoad(int16_t NoBtn, const QString& FichierAUploader) {
    common::ErrorScope scope(u"Frm_Main:LaunchUpLoad"_s);
    // The guards that ULDbleClick takes during the walk only add to this hold, so the buttons stay
    // off from the connection to the end of the step.
    TransferGuard guard(*this);
    return scope.step(
        [&] {
            switch (NoBtn) {
            case 0: {
                const QString server = PbTFlux.FTPServeur.trimmed();
                if (server.isEmpty()) {
                    return false;
                }
                // The record keeps the port in 16 bits: ports above 32767 read back negative.
                const int32_t port = static_cast<uint16_t>(PbTFlux.FTPNoPort);
                if (connectPage(server, port, PbTFlux.FTPUser.trimmed(), PbTFlux.FTPPW.trimmed())) {
                    // connectPage also answers true when a standing upload error kept the
                    // connection from being counted; nothing is listed then.
                    if (!PvBConnecteFTP) {
                        return false;
                    }
                    // Fills the list with the first folder's rows, which walkInto needs.
                    Lib_Podcast::ListDir(0);
                }
                if (PvBConnecteFTP && !PbTFlux.FTPDossier.trimmed().isEmpty()) {
                    walkInto(PbTFlux.FTPDossier);
                }
                // The answer tells whether the page is connected, not whether the walk reached the
                // folder: walkInto reports nothing.
                return PvBConnecteFTP;
            }
            case 2: {
                if (!PvBConnecteFTP) {
                    Lib_Public::TraceLog(self().PvINoZone, -1, -1, u"Upload: Not connected"_s,
                                         false, true);
                    return false;
                }
                // The parts go into the shared PbTRepFicExt, which the next split overwrites. They
                // are joined into remoteName at once, before the call that settles the file's tag.
                Lib_Public::EclateRepFicExt(FichierAUploader);
                const QString remoteName =
                    publishing::remotePath(PbTFlux.FTPDossier, Lib_Public::PbTRepFicExt.Fic +
                                                                   Lib_Public::PbTRepFicExt.Ext);
                // Never a sound whose tag a killed save left torn.
                if (!tags::settleBeforeReading(self().PvINoZone, FichierAUploader)) {
                    return false;
                }
                return uploadPage(FichierAUploader, remoteName);
            }
            case 3:
                disconnectPage();
                return true;
            default:
                return false;
            }
        },
        false);
}

void Frm_MainPublishing::CommandPublication_Click(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:CommandPublication_Click"_s);
    TransferGuard guard(*this);
    // Declared after the guard and so destroyed before it: the command is no longer counted when
    // the buttons come back on.
    const OwnCommand own(*this);
    // The word under the list answers the last "Uploader": any press of the page's buttons
    // makes it stale.
    auto* nothingToSend = self().findChild<QLabel*>(kNothingToSendLabel);
    if (nothingToSend != nullptr) {
        nothingToSend->clear();
    }
    scope.step([&] {
        switch (Index) {
        case 0: {
            const QString server = TxtServer->Text().trimmed();
            if (server.isEmpty()) {
                return;
            }
            // Read as 32 bits from the text, so a port such as 50000 needs no unsigned cast here,
            // unlike the feed record's.
            const int32_t port = common::toInt32(common::leadingNumber(TextPort->Text()));
            // The result is not needed: connectPage logs a failure itself and sets PvBConnecteFTP
            // on success.
            connectPage(server, port, TxtUser->Text().trimmed(), TxtPassword->Text().trimmed());
            break;
        }
        case 2: {
            // The file comes from boxes that only the automatic podcast fills: with none set
            // there is nothing to send, and the page says so.
            const QString localFile = TxtFichier->Text();
            // Tested before the connection, so the page gives this answer even when it is not
            // connected. The trimming serves the test only; the path is sent as the box holds it.
            if (localFile.trimmed().isEmpty()) {
                if (nothingToSend != nullptr) {
                    nothingToSend->setText(u"Aucun fichier à envoyer"_s);
                }
                return;
            }
            if (!PvBConnecteFTP) {
                return;
            }
            // Same split as in LaunchUpLoad, but the remote folder comes from the hidden box and
            // not from the feed record.
            Lib_Public::EclateRepFicExt(localFile);
            uploadPage(localFile, publishing::remotePath(TextDossierCible->Text(),
                                                         Lib_Public::PbTRepFicExt.Fic +
                                                             Lib_Public::PbTRepFicExt.Ext));
            break;
        }
        case 3:
            disconnectPage();
            break;
        default:
            break;
        }
    });
}

void Frm_MainPublishing::ULDbleClick(int16_t NoUL) {
    common::ErrorScope scope(u"Frm_Main:ULDbleClick"_s);
    TransferGuard guard(*this);
    const OwnCommand own(*this);
    scope.step([&] {
        Frm_Main& main = self();
        platform::controls::ListView* list = main.ListViewPublication[0];
        QTreeWidgetItem* selected = nullptr;
        // Stops at the first selected row, counted from the top.
        for (int row = 0; row < list->topLevelItemCount() && selected == nullptr; ++row) {
            if (list->topLevelItem(row)->isSelected()) {
                selected = list->topLevelItem(row);
            }
        }
        if (selected == nullptr) {
            return;
        }
        // Copied now, because the listing at the end replaces the rows; `selected` must not be
        // used after it.
        const QString name = selected->text(publishing::kColumnName);
        // A folder's permissions start with "d", as in "drwxr-xr-x", and a file's with "-".
        // walkInto has already made this test, so the refusal is for double-clicks.
        if (!selected->text(publishing::kColumnPermissions).startsWith(u'd')) {
            tracePublication(u"Err: UL: FTP: "_s + publishing::logSafeText(name) +
                             u" is not a directory"_s);
            return;
        }
        // FileTransferUL has one element, so at() throws for any NoUL but 0; a negative one
        // becomes a huge index and throws as well.
        publishing::FileTransfer& control = *FileTransferUL.at(static_cast<size_t>(NoUL));
        Lib_Public::SablierOn(&main);
        tracePublication(u"UL: ChangeDirectory |NoUL: %1 |Folder: "_s.arg(NoUL) +
                         publishing::logSafeText(name));
        const int32_t code = control.ChangeDirectory(name);
        // Undone before the result is tested, so that both outcomes end the wait display.
        Lib_Public::SablierOff(&main);
        if (code != 0) {
            tracePublication(u"Err:  UL: FTP: ChangeDirectory error: "_s + control.ErrorText());
            // The list is left as it was, since the current folder was not entered.
            return;
        }
        Lib_Podcast::ListDir(NoUL);
    });
}

void Frm_MainPublishing::PvTFTP_FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes) {
    setProgress(PvBUploadEnCours ? ProgressBar1 : ProgressBar2[1], lCurrentBytes, lTotalBytes);
    // This runs while UploadFile is still waiting. Processing events here repaints the bar but
    // also lets other window handlers run in the middle of the upload, which is why the page's
    // buttons must already be held off.
    Lib_Main::DoEvents();
}

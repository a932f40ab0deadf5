// The FTP test window's remote folder browser: the listing, the folder changes and the sort.
#include <QTreeWidgetItem>

#include "common/errors.h"
#include "common/lib_public_fenetres.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "publishing/file_transfer.h"
#include "publishing/frm_setup_ftp_test.h"
#include "publishing/ftp_browser.h"
#include "publishing/lib_podcast.h"

using namespace Qt::StringLiterals;

namespace {

using publishing::kFtpTestModule;
// The other code of a listing's end that the control may give.
constexpr int32_t kNoMoreFiles = 12269;
using publishing::kEnterKeyAscii;

} // namespace

QString FrmSetupFTPTest::FilePerms(const int32_t& Attributes, const bool& IsFolder) {
    return Lib_Podcast::LibFilePerms(Attributes, IsFolder);
}

QString FrmSetupFTPTest::LeftPad(const int64_t& Value, const int16_t& Width) {
    return Lib_Podcast::LeftPad(Value, Width);
}

// The caret ends after the last character with nothing selected, so further typing extends the
// path instead of replacing it.
void FrmSetupFTPTest::setFolderBox(const QString& text) {
    editRemoteFolder->setText(text);
    editRemoteFolder->deselect();
    editRemoteFolder->setCursorPosition(static_cast<int>(text.size()));
}

// Lists the folder the server is currently in: the open gets an empty path, so callers change
// folder first. The path shown afterwards is read back from the control, not taken from what was
// asked for.
void FrmSetupFTPTest::ListDir() {
    Waiting waiting(*this);
    common::ErrorScope scope(kFtpTestModule + u"ListDir"_s);
    // "Disconnect" can be pressed while a call waits and then raises m_attempt. The number is
    // taken before the call so that ended() can tell afterwards whether this listing still counts.
    const int attempt = m_attempt;
    scope.step([&] {
        const int32_t opened =
            serverCall([&] { return FileTransfer1->OpenDirectory(QString(), true); });
        // Tested before the result code: a call cut short on purpose must neither show an error
        // box nor touch the list.
        if (ended(attempt)) {
            return;
        }
        if (opened != 0) {
            message(u"Ereur à l'ouverture du dossier. Erreur:\r\n"_s + errorText());
            return;
        }
        // Cleared only once the folder is open, so a refused open leaves the previous rows in
        // place.
        listFiles->clear();
        // Rows go in together: a sorted list then sorts once.
        QList<QStringList> rows;
        for (;;) {
            platform::ftp::FtpEntry entry;
            const int32_t code = FileTransfer1->ReadDirectory(entry);
            if (code == 0) {
                rows << publishing::browserRow(entry);
                continue;
            }
            // Two codes end a listing normally. Any other one is an error, yet the rows read so
            // far are kept and the steps after the loop still run.
            if (code != publishing::FileTransfer::kNoMoreEntries && code != kNoMoreFiles) {
                // The partial rows appear before the message box. The exchange empties the batch,
                // so the add after the loop doesn't insert them twice.
                listFiles->ListItemsAdd(std::exchange(rows, {}));
                message(u"Erreur à la lacture du dossier. Erreur:\r\n"_s + errorText());
            }
            break;
        }
        listFiles->ListItemsAdd(rows);
        FileTransfer1->CloseDirectory();
        setFolderBox(FileTransfer1->RemoteFolder());
        // This is the path that changeFolderOrRestore puts back when the server refuses a change.
        PvSDossierCourant = editRemoteFolder->Text();
        m_listedFolder = PvSDossierCourant;
    });
}

// The folder test looks at the selected row, while the request uses Name, so the caller must pass
// the name of the selected row.
void FrmSetupFTPTest::ChangeFolder(const QString& Name) {
    Waiting waiting(*this);
    common::ErrorScope scope(kFtpTestModule + u"ChangeFolder"_s);
    scope.step([&] {
        const QTreeWidgetItem* selected = listFiles->SelectedItem();
        if (selected == nullptr) {
            return;
        }
        if (!publishing::isFolderRow(selected->text(publishing::browser_column::Permissions))) {
            message(Name + u" n'est pas un dossier"_s);
            return;
        }
        const int attempt = m_attempt;
        Lib_Public::SablierOn(this);
        const int32_t code = serverCall([&] { return FileTransfer1->ChangeDirectory(Name); });
        // Comes before both early returns, so the wait cursor is undone whatever the outcome.
        Lib_Public::SablierOff(this);
        if (ended(attempt)) {
            return;
        }
        if (code != 0) {
            message(u"Erreur de changement de dossier. Erreur:\r\n"_s + errorText());
            return;
        }
        ListDir();
    });
}

// TesterCnx's walk also calls this, after selecting the row of the next folder.
void FrmSetupFTPTest::listFiles_DblClick() {
    const QTreeWidgetItem* selected = listFiles->SelectedItem();
    if (selected == nullptr) {
        return;
    }
    ChangeFolder(selected->text(publishing::browser_column::Name));
}

// Shared by the parent button and Enter in the folder box. It has no error scope of its own; both
// callers run it inside theirs.
void FrmSetupFTPTest::changeFolderOrRestore(const QString& folder) {
    Waiting waiting(*this);
    const int attempt = m_attempt;
    Lib_Public::SablierOn(this);
    const int32_t code = serverCall([&] { return FileTransfer1->ChangeDirectory(folder); });
    Lib_Public::SablierOff(this);
    if (ended(attempt)) {
        return;
    }
    if (code != 0) {
        message(u"Impossible de changer de dossier. Erreur:\r\n"_s + errorText());
        setFolderBox(PvSDossierCourant);
        return;
    }
    ListDir();
}

void FrmSetupFTPTest::cmdUp_Click() {
    common::ErrorScope scope(kFtpTestModule + u"cmdUp_Click"_s);
    scope.step(
        [&] { changeFolderOrRestore(publishing::parentFolderRequest(editRemoteFolder->Text())); });
}

// Called from eventFilter, which swallows Enter afterwards, so the key doesn't also press the
// connection button.
void FrmSetupFTPTest::editRemoteFolder_KeyPress(int16_t& KeyAscii) {
    if (KeyAscii != kEnterKeyAscii) {
        return;
    }
    common::ErrorScope scope(kFtpTestModule + u"editRemoteFolder_KeyPress"_s);
    scope.step([&] { changeFolderOrRestore(editRemoteFolder->Text().trimmed()); });
}

// ColumnHeader counts from 1, as the constructor adds 1 to the list's column: a click on "Size",
// column 1, arrives as 2.
void FrmSetupFTPTest::listFiles_ColumnClick(int ColumnHeader) {
    common::ErrorScope scope(kFtpTestModule + u"listFiles_ColumnClick"_s);
    scope.step([&] {
        const publishing::BrowserSort sort =
            publishing::sortAfterClick({PvISortKey, PvISortOrder}, ColumnHeader);
        // Both values are kept because the next click's sort is worked out from them.
        PvISortKey = sort.key;
        PvISortOrder = sort.order;
        listFiles->setSortKey(PvISortKey);
        listFiles->setSortOrder(PvISortOrder);
        listFiles->setSorted(true);
    });
}

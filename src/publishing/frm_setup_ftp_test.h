#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "common/form_instance.h"
#include "common/observer_seam.h"

class QGroupBox;
class QLabel;
class QPushButton;
namespace platform::controls {
class CheckBox;
class ListView;
class TextBox;
} // namespace platform::controls
namespace publishing {
class FileTransfer;

// The FTP test window's name before its procedures' in their reports.
inline const QString kFtpTestModule = QStringLiteral("FrmSetupFTPTest:");
// The KeyAscii of Enter, which the folder box takes as "go to this folder".
inline constexpr int16_t kEnterKeyAscii = 13;
} // namespace publishing

// The FTP test window: tries a connection from a row of the options window or from the show
// page (index -1), browses the server's folders and copies the settings back. Its own FTP
// control goes with it: unloading it ends its connection.
class FrmSetupFTPTest : public QWidget, public common::FormInstance<FrmSetupFTPTest> {
    Q_OBJECT
    friend common::FormInstance<FrmSetupFTPTest>;

public:
    // Loads the window and shows it modeless above the options window `owner`, as both its
    // callers open it; the window already open is reused.
    static FrmSetupFTPTest* showOver(QWidget* owner);

    // Ends the window's connection when it has one, fills the fields, connects, and walks down
    // the remote folder `Dossier`. While one of the window's calls still waits for the server (a
    // connect, a listing, a folder change), that attempt ends quietly and the last request runs
    // once the call has returned.
    void TesterCnx(const QString& Serveur, int32_t NoPort, const QString& User, const QString& PW,
                   const QString& Dossier, int16_t Index);
    // Tests see each connection handed to the window; while they watch, the window fills its
    // fields and connects nothing.
    struct TesterCnxTag;
    using TesterCnxObserver =
        common::ObserverSeam<TesterCnxTag, const QString&, int32_t, const QString&, const QString&,
                             const QString&, int16_t>;

    // The connection part.
    void cmdConnect_Click();
    void CommandTransferer_Click();
    void CommandFermer_Click();
    void editUserName_GotFocus();
    void editPassword_GotFocus();
    void Form_Load();
    void Form_Unload();

    // The remote folder browser.
    void ListDir();
    void ChangeFolder(const QString& Name);
    [[nodiscard]] static QString FilePerms(const int32_t& Attributes, const bool& IsFolder);
    [[nodiscard]] static QString LeftPad(const int64_t& Value, const int16_t& Width);
    void listFiles_DblClick();
    void cmdUp_Click();
    void editRemoteFolder_KeyPress(int16_t& KeyAscii);
    // `ColumnHeader` counted from 1 ("Name" = 1).
    void listFiles_ColumnClick(int ColumnHeader);

    QGroupBox* frameConnect = nullptr;
    QLabel* labelServer = nullptr;
    platform::controls::TextBox* editServerName = nullptr;
    QLabel* labelPort = nullptr;
    platform::controls::TextBox* editPort = nullptr;
    QLabel* labelTimeout = nullptr;
    platform::controls::TextBox* editTimeout = nullptr;
    platform::controls::CheckBox* chkSecure = nullptr;
    QLabel* labelUserName = nullptr;
    platform::controls::TextBox* editUserName = nullptr;
    QLabel* labelPassword = nullptr;
    platform::controls::TextBox* editPassword = nullptr;
    QPushButton* cmdConnect = nullptr;
    QLabel* labelRemoteFolder = nullptr;
    platform::controls::TextBox* editRemoteFolder = nullptr;
    QPushButton* cmdUp = nullptr;
    platform::controls::ListView* listFiles = nullptr;
    QPushButton* CommandTransferer = nullptr;
    QPushButton* CommandFermer = nullptr;
    publishing::FileTransfer* FileTransfer1 = nullptr;

    // Where "Transférer" writes: 0 to 11 a row of the options window, -1 the show page.
    int16_t PvIIndex = 0;
    // The browser: the folder of the last listing, the sort column and order.
    QString PvSDossierCourant;
    int16_t PvISortKey = 0;
    int16_t PvISortOrder = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Holds back the window's destruction while one of its FTP calls still waits.
    bool event(QEvent* event) override;

private:
    FrmSetupFTPTest();

    // Held by every handler that may wait for the server or let events run: the window is not
    // destroyed below one of them, and is once the last has returned.
    class Waiting {
    public:
        explicit Waiting(FrmSetupFTPTest& window)
            : window_(window) {
            ++window_.m_waiting;
        }
        ~Waiting() {
            if (--window_.m_waiting == 0 && window_.m_deleteAfterWait) {
                window_.m_deleteAfterWait = false;
                window_.deleteAfterWait();
            }
        }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        FrmSetupFTPTest& window_;
    };
    // The message boxes of the window: stop icon, OK, the main window's caption.
    void message(const QString& text);
    // The last failure of the window's FTP control, in French.
    [[nodiscard]] QString errorText() const;
    // Runs one call of the window's FTP control, counted while it waits for the server; once the
    // last waiting call has returned, what was kept for then runs from the event loop.
    template <typename Call> int32_t serverCall(Call&& call) {
        ++m_calls;
        const int32_t code = call();
        --m_calls;
        if (m_calls == 0 && (m_nextRequest || m_disconnectOwed)) {
            settleLater();
        }
        return code;
    }
    // True once the attempt that `attempt` names was ended for something newer (a later request,
    // the user's "Disconnect") or the window unloaded: its handlers then stop without a word.
    [[nodiscard]] bool ended(int attempt) const {
        return m_unloaded || attempt != m_attempt || m_nextRequest.has_value();
    }
    // Sets the connection button's caption, the window's state: "Dossier parent" is off unless
    // the window is connected.
    void setConnectState(const QString& caption);
    // Says goodbye to the server, counted as a waiting call.
    void disconnectControl();
    // Fills the fields, connects and walks down `Dossier`, once no call waits any more.
    void runRequest(const QString& Serveur, int32_t NoPort, const QString& User, const QString& PW,
                    const QString& Dossier, int16_t Index);
    // Once no call waits: sends the goodbye owed by a "Disconnect" pressed during a call, then
    // runs the request that came meanwhile. From the event loop.
    void settleLater();
    void settle();
    // Changes folder to the text; on a refusal the folder box shows the last listed folder again.
    void changeFolderOrRestore(const QString& folder);
    void setFolderBox(const QString& text);
    // Destroys the window held back during a wait, from the event loop.
    void deleteAfterWait();

    // The folder of the last listing on the present connection, empty when nothing was listed
    // since the window last connected: "Transférer" hands over no other folder.
    QString m_listedFolder;
    // A test request that came while a call waited: the program ended that attempt for it, and
    // it runs once the call has returned. A later request replaces it; "Cancel" drops it.
    struct Request {
        QString server;
        int32_t port = 0;
        QString user;
        QString password;
        QString folder;
        int16_t index = 0;
    };
    std::optional<Request> m_nextRequest;
    // The window's FTP calls waiting for the server now.
    int m_calls = 0;
    // Changes when the user's "Disconnect" ends the attempt during a call.
    int m_attempt = 0;
    // "Disconnect" was pressed during a call: the goodbye goes once the call has returned.
    bool m_disconnectOwed = false;
    // Counts the requests run: a request's walk stops once a later one has started.
    int m_requests = 0;
    int m_waiting = 0;
    bool m_deleteAfterWait = false;
    bool m_unloaded = false;
};

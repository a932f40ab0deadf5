/*
 * Drives the main window's FTP page against a test FTP server on this computer and checks the
 * widgets, the log lines, the incidents and the files the server ends up with. Two roads lead to
 * the same transfer object: LaunchUpLoad takes the server from the global feed record PbTFlux,
 * while CommandPublication_Click takes it from the page's boxes. In both, 0 connects, 2 uploads
 * and 3 disconnects, and an upload needs a connection made before it. The feed record, the log
 * lists and the connection flag outlive a single step, so the fixture resets them around each test
 * and the loops reset them between cases.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "distinct_bytes.h"
#include "feed/flux.h"
#include "ftp_server.h"
#include "log_capture.h"
#include "logged_lines.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "publishing/file_transfer.h"
#include "publishing/ftp_error_flags.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;

namespace {

// Fixture over the started program: it gives each test a blank feed record and empty log lists,
// two ways to point the page at a server, and readers that turn the log and the publication list
// into plain strings to compare.
class PublicationPage : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        // These flags, the feed record and the log lists are global, so values left by an earlier
        // test in the same process would otherwise show up in this one.
        Lib_Public::PbBErrorUploadFTP = false;
        Lib_Public::PbBErrorSetCurrentDirectoryFTP = false;
        PbTFlux = TFlux{};
        clearLists();
    }
    void TearDown() override {
        PbTFlux = TFlux{};
        // A test may end while still connected. The disconnection has to come before the base
        // class takes the program down, and isLoaded() is asked first so that the window is not
        // touched once it is gone.
        if (Frm_Main::isLoaded() && main->PvBConnecteFTP) {
            main->LaunchUpLoad(3, {});
        }
        StartedProgram::TearDown();
    }

    // Empties the lists held in memory and nothing else: day files stay as they are. Tests call it
    // to cut off the lines of an earlier step before they compare the log of the next one.
    static void clearLists() {
        common::LogControls& c = common::logControls();
        c.ListeLog.clear();
        c.ListeLogTemp.clear();
        c.ListeIncidents.Clear();
    }

    // Every line logged since the test began: the day files, then the lists still held.
    QStringList logged() const { return testsupport::loggedSoFar(); }
    // Goes through logged(), so it reads the log afresh at each call; a caller that wants a fixed
    // picture keeps the returned list.
    QStringList texts() const {
        QStringList texts;
        for (const QString& line : logged()) {
            texts << testsupport::logText(line);
        }
        return texts;
    }
    // The texts logged from the page's FTP steps, in order.
    QStringList ftpTexts() const {
        // The kept prefixes cover the steps ("UL: "), the failures ("Err:") and the refusal when
        // not connected ("Upload:"). A line with another start is dropped, so an empty result does
        // not mean that nothing at all was logged.
        QStringList result;
        for (const QString& text : texts()) {
            if (text.startsWith(u"UL: "_s) || text.startsWith(u"Err:"_s) ||
                text.startsWith(u"Upload:"_s)) {
                result << text;
            }
        }
        return result;
    }
    static QStringList incidents() {
        QStringList texts;
        // Trimming touches only the ends of each line. The two blanks after "Err:" in the failures
        // lie inside the text and stay, so expected texts must carry them.
        for (const QString& line : common::logControls().ListeIncidents.lines()) {
            texts << testsupport::logText(line).trimmed();
        }
        return texts;
    }

    // Fills the feed record that LaunchUpLoad(0) connects from; it opens nothing itself. The
    // blanks around the address and user and after the password make each test that connects this
    // way also require that they be ignored.
    void useServer(const FtpServer& server, const QString& folder) {
        PbTFlux.FTPServeur = u" 127.0.0.1 "_s;
        // The record holds the port in 16 signed bits, so a port above 32767 is kept as a negative
        // number: 40000 becomes -25536.
        PbTFlux.FTPNoPort = static_cast<int16_t>(server.port());
        PbTFlux.FTPUser = u" "_s + FtpServer::user() + u" "_s;
        PbTFlux.FTPPW = FtpServer::password() + u" "_s;
        PbTFlux.FTPDossier = folder;
    }
    // Fills the boxes that the "Connecter" button reads, leaving the feed record alone. A null
    // portText, which is what {} gives, stands for the server's own port; any other text goes into
    // the box as it is, even one that is no number.
    void fillPage(const FtpServer& server, const QString& portText) {
        main->TxtServer->setText(u" 127.0.0.1"_s);
        main->TextPort->setText(portText.isNull() ? QString::number(server.port()) : portText);
        main->TxtUser->setText(FtpServer::user());
        main->TxtPassword->setText(FtpServer::password());
    }
    // Names from the first column, in the order the list shows them, so comparisons with it check
    // the order as well as the content.
    QStringList rowNames() const {
        QStringList names;
        const auto* list = main->ListViewPublication[0];
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            names << list->topLevelItem(row)->text(0);
        }
        return names;
    }
    // Leaves just the named row selected, ready for ULDbleClick. A name that is not listed leaves
    // nothing selected and raises no failure here.
    void select(const QString& name) {
        auto* list = main->ListViewPublication[0];
        list->clearSelection();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->text(0) == name) {
                list->topLevelItem(row)->setSelected(true);
            }
        }
    }
    // A local file of the drive map with `size` bytes; gives its Windows path.
    QString localFile(const QString& windowsPath, qsizetype size) {
        const QByteArray bytes = testsupport::distinctBytes(size, 3);
        site.writeFile(windowsPath, bytes);
        // Kept so that a test can compare what the server stored with what was sent; a second call
        // replaces it, so compare before making another file.
        content = bytes;
        return windowsPath;
    }
    QByteArray content;
};

// Builds /feeds/morning, a second folder /morning and a 123-byte file /plain. The two folders
// named morning let a test tell a walk that went through feeds from one that missed it. A failed
// ASSERT leaves this function only: the calling test goes on.
void makeTree(const FtpServer& server) {
    QDir home(server.home());
    ASSERT_TRUE(home.mkpath(u"feeds/morning"_s));
    ASSERT_TRUE(home.mkpath(u"morning"_s));
    QFile plain(home.filePath(u"plain"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write(QByteArray(123, 'x'));
}

TEST_F(PublicationPage, PageHoldsItsBoxesAndButtonsAboveTheList) {
    EXPECT_EQ(main->TxtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(main->TextPort->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(main->TextPort->alignment() & Qt::AlignRight);
    EXPECT_EQ(main->TxtServer->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(main->TextDossierFTP->Locked());
    ASSERT_EQ(main->ComboPublicationConnexion->ListCount(), 2);
    EXPECT_EQ(main->ComboPublicationConnexion->List(0), u"Active"_s);
    EXPECT_EQ(main->ComboPublicationConnexion->List(1), u"Passive"_s);
    // Listed in button order, and that index is the one CommandPublication_Click takes in the
    // other tests. A button added to the page needs its caption here, since the loop runs over the
    // buttons.
    const QStringList captions{u"Connecter"_s, u"Actualiser"_s, u"Uploader"_s, u"Déconnecter"_s};
    for (size_t i = 0; i < main->CommandPublication.size(); ++i) {
        EXPECT_EQ(main->CommandPublication[i]->text(), captions[static_cast<qsizetype>(i)]);
    }
    // isHidden() tells whether the widget itself was hidden, whatever the state of its window;
    // isVisible() would be false for all the boxes while the window is not on screen.
    EXPECT_TRUE(main->ProgressBar1->isHidden());
    EXPECT_TRUE(main->ProgressBar2[0]->isHidden());
    EXPECT_TRUE(main->ProgressBar2[1]->isHidden());
    EXPECT_TRUE(main->TxtFichier->isHidden());
    EXPECT_TRUE(main->TextDossierCible->isHidden());
    EXPECT_FALSE(main->ListeUploadFichier->isHidden());
    QWidget* page = main->ListViewPublication[0]->parentWidget();
    for (QWidget* box : std::initializer_list<QWidget*>{
             main->TxtServer, main->TextPort, main->TxtUser, main->TxtPassword,
             main->ComboPublicationConnexion, main->TextDossierFTP, main->ListeUploadFichier,
             main->CommandPublication[0], main->CommandPublication[3],
             main->TexteUploadDossierCible[2]}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Geometry is relative to the parent, so comparing a box with the list on the next line
        // means something only if both have the same parent.
        EXPECT_EQ(box->parentWidget(), page);
        EXPECT_LE(box->geometry().bottom(), main->ListViewPublication[0]->geometry().top());
    }
    EXPECT_EQ(main->ListViewPublication[0]->columnCount(), 4);
}

// Connects once per folder text and checks both the folders entered, read back from the
// ChangeDirectory lines, and the place where the connection ends up.
TEST_F(PublicationPage, ConnectionWalksIntoTheFeedsRemoteFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeTree(server);
    struct Case {
        QString folder;
        QStringList entered;
        QString current;
    };
    // What comes before the first "/" is not entered, so "feeds/morning" goes straight to
    // /morning. An empty part between two slashes is passed over. A name that is missing, or that
    // is a file, is skipped without a ChangeDirectory line and the walk goes on from where it
    // stands: "/missing/morning" ends in /morning.
    const Case cases[] = {
        {u"/feeds/morning/"_s, {u"feeds"_s, u"morning"_s}, u"/feeds/morning"_s},
        {u"feeds/morning"_s, {u"morning"_s}, u"/morning"_s},
        {u"/feeds//morning"_s, {u"feeds"_s, u"morning"_s}, u"/feeds/morning"_s},
        {u"/missing/morning"_s, {u"morning"_s}, u"/morning"_s},
        {u"/plain/morning"_s, {u"morning"_s}, u"/morning"_s},
        {u"  "_s, {}, u"/"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        clearLists();
        useServer(server, c.folder);
        EXPECT_TRUE(main->LaunchUpLoad(0, {}));
        EXPECT_TRUE(main->PvBConnecteFTP);
        QStringList entered;
        for (const QString& text : ftpTexts()) {
            if (text.startsWith(u"UL: ChangeDirectory |NoUL: 0 |Folder: "_s)) {
                // 38 is the length of the prefix tested just above, so what remains is the folder
                // name. Change both together.
                entered << text.mid(38);
            }
        }
        EXPECT_EQ(entered, c.entered);
        EXPECT_EQ(main->FileTransferUL[0]->RemoteFolder(), c.current);
        // Each case has to hang up, so that the next one connects anew and starts from the root
        // instead of the folder reached here.
        EXPECT_TRUE(main->LaunchUpLoad(3, {}));
        EXPECT_FALSE(main->PvBConnecteFTP);
        EXPECT_EQ(main->ListViewPublication[0]->topLevelItemCount(), 0);
    }
    EXPECT_TRUE(server.log().contains(u"QUIT"_s));
}

// Fixes the exact text and order of the log for a walk of one folder. Every folder on the way is
// listed before the next name is entered, which is why the root's lines come first.
TEST_F(PublicationPage, ListingLinesAreLoggedToTheLetter) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeTree(server);
    useServer(server, u"/feeds/"_s);
    ASSERT_TRUE(main->LaunchUpLoad(0, {}));
    // A folder of n entries gives n + 3 lines: the opening, one read with an empty name, one read
    // per entry and the closing. The root has three entries, so 6 lines; feeds has one, so 4; with
    // the change of folder between them that makes 11.
    const QStringList expected{
        u"UL: OpenDirectory |NoUL: 0 |Parameters: True"_s,
        u"UL: ReadDirectory |NoUL: 0 |Parameters: "_s,
        u"UL: ReadDirectory |NoUL: 0 |Parameters: feeds"_s,
        u"UL: ReadDirectory |NoUL: 0 |Parameters: morning"_s,
        u"UL: ReadDirectory |NoUL: 0 |Parameters: plain"_s,
        u"UL: CloseDirectory |NoUL: 0"_s,
        u"UL: ChangeDirectory |NoUL: 0 |Folder: feeds"_s,
        u"UL: OpenDirectory |NoUL: 0 |Parameters: True"_s,
        u"UL: ReadDirectory |NoUL: 0 |Parameters: "_s,
        u"UL: ReadDirectory |NoUL: 0 |Parameters: morning"_s,
        u"UL: CloseDirectory |NoUL: 0"_s,
    };
    EXPECT_EQ(ftpTexts(), expected);
    // The root's rows are gone: the list holds the last folder read, not all those passed on the
    // way.
    EXPECT_EQ(rowNames(), QStringList{u"morning"_s});
    EXPECT_TRUE(incidents().isEmpty());
}

TEST_F(PublicationPage, RowsShowSizePermissionsAndARewrittenDate) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeTree(server);
    useServer(server, {});
    ASSERT_TRUE(main->LaunchUpLoad(0, {}));
    // An ASSERT because the rows are then taken by position: row 2 has to be the plain file and
    // row 0 a folder.
    ASSERT_EQ(rowNames(), QStringList({u"feeds"_s, u"morning"_s, u"plain"_s}));
    const QTreeWidgetItem* plain = main->ListViewPublication[0]->topLevelItem(2);
    // The size is padded on the left to nine characters, here six blanks and three digits.
    EXPECT_EQ(plain->text(1), u"      123"_s);
    EXPECT_TRUE(plain->text(3).startsWith(u"-rw"_s)) << plain->text(3).toStdString();
    // One letter for the type, then three groups of three for owner, group and others: ten
    // characters, with nothing left over from the rest of the listing line.
    EXPECT_EQ(plain->text(3).size(), 10);
    // Anchored at both ends, so a date left in another layout, or one with text trailing after it,
    // fails.
    const QRegularExpression stamp(uR"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)"_s);
    EXPECT_TRUE(stamp.match(plain->text(2)).hasMatch()) << plain->text(2).toStdString();
    EXPECT_TRUE(main->ListViewPublication[0]->topLevelItem(0)->text(3).startsWith(u'd'));
}

// Goes through four double-clicks on one connection: no selection, a file, a folder that has
// vanished and a folder that exists. Only the last may change the remote folder and the rows.
TEST_F(PublicationPage, DoubleClickEntersOnlyFolders) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeTree(server);
    useServer(server, {});
    ASSERT_TRUE(main->LaunchUpLoad(0, {}));
    clearLists();
    main->ListViewPublication[0]->clearSelection();
    main->ULDbleClick(0);
    EXPECT_TRUE(ftpTexts().isEmpty());
    select(u"plain"_s);
    main->ULDbleClick(0);
    // The file is refused with no ChangeDirectory line before it. This message has one blank after
    // "Err:", where the failed transfer steps have two.
    EXPECT_EQ(ftpTexts(), QStringList{u"Err: UL: FTP: plain is not a directory"_s});
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(main->FileTransferUL[0]->RemoteFolder(), u"/"_s);

    // A folder gone before the double-click: the list stays on the folder left.
    ASSERT_TRUE(QDir(server.home()).rmpath(u"morning"_s));
    // The list has not been read again since the folder was removed, so its "morning" row is still
    // there to select.
    clearLists();
    select(u"morning"_s);
    main->ULDbleClick(0);
    const QStringList logged = ftpTexts();
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[0], u"UL: ChangeDirectory |NoUL: 0 |Folder: morning"_s);
    EXPECT_TRUE(logged[1].startsWith(u"Err:  UL: FTP: ChangeDirectory error: "_s))
        << logged[1].toStdString();
    // A refused change of folder must not start a new listing, so even the row of the vanished
    // folder remains.
    EXPECT_EQ(rowNames(), QStringList({u"feeds"_s, u"morning"_s, u"plain"_s}));

    select(u"feeds"_s);
    main->ULDbleClick(0);
    EXPECT_EQ(main->FileTransferUL[0]->RemoteFolder(), u"/feeds"_s);
    EXPECT_EQ(rowNames(), QStringList{u"morning"_s});
}

// The server cuts the listing after two lines: feeds and morning arrive, plain does not. The rows
// already read stay, and the failure is logged both as an FTP text and as an incident.
TEST_F(PublicationPage, BrokenListingIsAnIncidentAndKeepsTheRowsRead) {
    FtpServerOptions options;
    options.breakListingAfterLines = 2;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    makeTree(server);
    useServer(server, {});
    ASSERT_TRUE(main->LaunchUpLoad(0, {}));
    EXPECT_EQ(rowNames(), QStringList({u"feeds"_s, u"morning"_s}));
    const QStringList logged = ftpTexts();
    ASSERT_GE(logged.size(), 2);
    EXPECT_EQ(logged.last(), u"UL: CloseDirectory |NoUL: 0"_s);
    // The directory is closed even after a failed read, so the error is the last line but one.
    const QString failure = logged[logged.size() - 2];
    EXPECT_TRUE(failure.startsWith(u"Err:  UL: FTP: Reading Folder: "_s)) << failure.toStdString();
    ASSERT_EQ(incidents().size(), 1);
    EXPECT_TRUE(incidents()[0].startsWith(u"Err:  UL: FTP: Reading Folder:"_s.trimmed()))
        << incidents()[0].toStdString();
}

// When the opening itself fails, there is nothing to close. This differs from a listing that
// breaks midway, where the CloseDirectory line still follows the error.
TEST_F(PublicationPage, AFolderThatCannotBeListedLogsNoClose) {
    // The server breaks every listing after two lines: an empty folder's listing fails whole.
    FtpServerOptions options;
    options.breakListingAfterLines = 2;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    makeTree(server);
    ASSERT_TRUE(QDir(server.home()).mkpath(u"empty"_s));
    useServer(server, {});
    ASSERT_TRUE(main->LaunchUpLoad(0, {}));
    const QStringList before = rowNames();
    // The root now has four entries, but the cut after two lines leaves the first two. The folder
    // "empty" has to be among them to be double-clicked.
    ASSERT_EQ(before, QStringList({u"empty"_s, u"feeds"_s}));
    // The log is not cleared here; the count taken before the double-click lets mid() keep the
    // lines that it added.
    const qsizetype earlier = ftpTexts().size();
    select(u"empty"_s);
    main->ULDbleClick(0);
    const QStringList logged = ftpTexts().mid(earlier);
    ASSERT_EQ(logged.size(), 3) << logged.join(u'\n').toStdString();
    EXPECT_EQ(logged[0], u"UL: ChangeDirectory |NoUL: 0 |Folder: empty"_s);
    EXPECT_EQ(logged[1], u"UL: OpenDirectory |NoUL: 0 |Parameters: True"_s);
    EXPECT_TRUE(logged[2].startsWith(u"Err:  UL: FTP: OpenDirectory error: "_s))
        << logged[2].toStdString();
    EXPECT_FALSE(logged.contains(u"UL: CloseDirectory |NoUL: 0"_s));
    // The change of folder worked and only the listing failed, so the connection now stands in
    // /empty while the rows are still those of the root.
    EXPECT_EQ(main->FileTransferUL[0]->RemoteFolder(), u"/empty"_s);
    // The list still shows the folder left.
    EXPECT_EQ(rowNames(), before);
}

// LaunchUpLoad(2) without a connection gives false and logs the refusal; the button, pressed with
// no file set, leaves no FTP text at all.
TEST_F(PublicationPage, UploadWhileNotConnectedIsRefused) {
    EXPECT_FALSE(main->LaunchUpLoad(2, localFile(u"C:\\Upload\\ep1.mp3"_s, 10)));
    bool found = false;
    for (const QString& line : logged()) {
        // Compares the columns before the text as well, so a line with the right words under other
        // columns does not count.
        if (testsupport::logColumnsAndText(line) ==
            testsupport::logColumns(0) + u"Upload: Not connected"_s) {
            found = true;
        }
    }
    EXPECT_TRUE(found) << logged().join(u'\n').toStdString();
    clearLists();
    main->CommandPublication_Click(2);
    EXPECT_TRUE(logged().isEmpty() || ftpTexts().isEmpty());
}

// Only the automatic podcast fills the file box: "Uploader" without a file, connected, stops as
// it does when not connected, with no incident and nothing sent.
TEST_F(PublicationPage, UploaderWithNoFileSetSendsNothingAndRaisesNoIncident) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    fillPage(server, {});
    main->CommandPublication_Click(0);
    ASSERT_TRUE(main->PvBConnecteFTP);
    // The target folder is set so that the missing file is the one thing left to stop the upload.
    main->TextDossierCible->setText(u"/"_s);
    auto* said = main->findChild<QLabel*>(u"LabelUploadAucunFichier"_s);
    ASSERT_NE(said, nullptr);
    // A box holding only blanks has to count as empty, just like one with no text.
    for (const QString& file : {QString(), u"   "_s}) {
        SCOPED_TRACE(file.size());
        clearLists();
        // Without this the second pass would succeed on the text left by the first.
        said->clear();
        main->TxtFichier->setText(file);
        main->CommandPublication_Click(2);
        // Said on the page, in its own label, not in a box.
        EXPECT_EQ(said->text(), u"Aucun fichier à envoyer"_s);
        EXPECT_FALSE(said->isHidden());
        EXPECT_EQ(said->parentWidget(), main->ProgressBar1->parentWidget());
        EXPECT_TRUE(incidents().isEmpty()) << incidents().join(u'\n').toStdString();
        EXPECT_TRUE(ftpTexts().isEmpty()) << ftpTexts().join(u'\n').toStdString();
        EXPECT_TRUE(main->PvBConnecteFTP) << "still connected";
        EXPECT_TRUE(main->ProgressBar1->isHidden());
    }
    EXPECT_EQ(QDir(server.home()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    // A file to send: the word goes, the file goes.
    main->TxtFichier->setText(localFile(u"C:\\Upload\\ep1.mp3"_s, 100));
    main->CommandPublication_Click(2);
    EXPECT_TRUE(said->text().isEmpty());
    EXPECT_TRUE(QFile::exists(server.home() + u"/ep1.mp3"_s));
}

// "Aucun fichier à envoyer" answers the last "Uploader": the next press of any of the page's
// buttons, "Déconnecter" first, takes it away.
TEST_F(PublicationPage, TheWordOfNothingToSendGoesAtTheNextPress) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    fillPage(server, {});
    main->TextDossierCible->setText(u"/"_s);
    auto* said = main->findChild<QLabel*>(u"LabelUploadAucunFichier"_s);
    ASSERT_NE(said, nullptr);
    // The order matters, since each press starts from the state the previous one left: not
    // connected, still not connected, connected, refreshed while connected, then disconnected
    // again.
    const struct {
        const char* name;
        int16_t index;
        bool connectedAfter;
    } kPresses[] = {
        {"Déconnecter", 3, false},
        {"Connecter", 0, true},
        {"Actualiser", 1, true},
        {"Déconnecter once connected", 3, false},
    };
    for (const auto& press : kPresses) {
        SCOPED_TRACE(press.name);
        main->TxtFichier->setText(QString());
        // Brings the word back before each press; it has to appear whether the page is connected
        // or not, as the rows of the table cover both.
        main->CommandPublication_Click(2);
        ASSERT_EQ(said->text(), u"Aucun fichier à envoyer"_s);
        main->CommandPublication_Click(press.index);
        EXPECT_TRUE(said->text().isEmpty()) << said->text().toStdString();
        EXPECT_EQ(main->PvBConnecteFTP, press.connectedAfter);
    }
    EXPECT_TRUE(incidents().isEmpty()) << incidents().join(u'\n').toStdString();
}

// Checks the stored bytes against those sent, then feeds progress events to the page by hand to
// test the limits of its two bars.
TEST_F(PublicationPage, UploadStoresTheFileUnderTheFolderTextAndTheName) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeTree(server);
    useServer(server, u"/feeds/morning"_s);
    ASSERT_TRUE(main->LaunchUpLoad(0, {}));
    // 3 MiB and 17 bytes, 3145745 in all. The count is odd, so with any block size that is a power
    // of two above one the last block is a partial one.
    const QString file = localFile(u"C:\\Upload\\ep1.mp3"_s, 3 * 1024 * 1024 + 17);
    QList<bool> barShown;
    // Samples the bar at each progress event, because it is hidden again by the time LaunchUpLoad
    // returns. The slot holds barShown by reference, so no transfer may run on this object once
    // the test body has ended.
    QObject::connect(main->FileTransferUL[0], &publishing::FileTransfer::FileTransferProgress, main,
                     [&] { barShown << !main->ProgressBar1->isHidden(); });
    EXPECT_TRUE(main->LaunchUpLoad(2, file));
    // The folder lacks its final "/": the file still goes into it.
    EXPECT_FALSE(QFile::exists(server.home() + u"/feeds/morningep1.mp3"_s));
    QFile stored(server.home() + u"/feeds/morning/ep1.mp3"_s);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), content);
    // With no event recorded, the check on the next line would pass without having tested
    // anything.
    ASSERT_FALSE(barShown.isEmpty());
    EXPECT_FALSE(barShown.contains(false));
    EXPECT_TRUE(main->ProgressBar1->isHidden());
    EXPECT_EQ(main->ProgressBar1->maximum(), content.size());
    EXPECT_EQ(main->ProgressBar1->value(), content.size());
    EXPECT_FALSE(main->PvBUploadEnCours);
    EXPECT_TRUE(incidents().isEmpty());

    // A progress event past the total sets the bounds and leaves the value.
    main->PvBUploadEnCours = true;
    // The arguments are the bytes done and the total. While PvBUploadEnCours is set the event
    // moves ProgressBar1; once it is cleared, further down, the event goes to ProgressBar2[1].
    main->PvTFTP_FileTransferProgress(100, 400);
    EXPECT_EQ(main->ProgressBar1->value(), 100);
    // 500 done out of 450: the maximum becomes 450 and the value stays at the 100 set before.
    main->PvTFTP_FileTransferProgress(500, 450);
    EXPECT_EQ(main->ProgressBar1->maximum(), 450);
    EXPECT_EQ(main->ProgressBar1->minimum(), 0);
    EXPECT_EQ(main->ProgressBar1->value(), 100);
    main->PvBUploadEnCours = false;
    // A bar counts in 32-bit integers, at most 2147483647. 6000000000 is about 2.8 times that, so
    // both numbers are divided by 3: the total gives 2000000000 and the 5000000000 done gives
    // 1666666666, rounded down.
    main->PvTFTP_FileTransferProgress(5'000'000'000LL, 6'000'000'000LL);
    // Counts past 32 bits move the bar in scaled steps, here thirds.
    EXPECT_EQ(main->ProgressBar2[1]->maximum(), 2'000'000'000);
    EXPECT_EQ(main->ProgressBar2[1]->value(), 1'666'666'666);
}

// The login and the folder change work and only the storing is refused, so the call gives false,
// leaves one incident naming the full remote path, and no file is created.
TEST_F(PublicationPage, RefusedUploadIsAnIncident) {
    FtpServerOptions options;
    options.refuseStore = true;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    makeTree(server);
    useServer(server, u"/feeds/"_s);
    ASSERT_TRUE(main->LaunchUpLoad(0, {}));
    EXPECT_FALSE(main->LaunchUpLoad(2, localFile(u"C:\\Upload\\ep1.mp3"_s, 1000)));
    ASSERT_EQ(incidents().size(), 1);
    EXPECT_TRUE(
        incidents()[0].startsWith(u"Err:  UL: FTP: UploadFile error: /feeds/ep1.mp3: "_s.trimmed()))
        << incidents()[0].toStdString();
    EXPECT_FALSE(QFile::exists(server.home() + u"/feeds/ep1.mp3"_s));
}

// Records the state of the buttons from inside the transfer, then checks that they come back once
// it has ended.
TEST_F(PublicationPage, ButtonsAreOffDuringAnUpload) {
    FtpServerOptions options;
    // 600 KiB at 400 KiB a second takes about a second and a half, which leaves time for progress
    // events to arrive during the upload.
    options.uploadBytesPerSecond = 400 * 1024;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    fillPage(server, {});
    main->CommandPublication_Click(0);
    ASSERT_TRUE(main->PvBConnecteFTP);
    main->TxtFichier->setText(localFile(u"C:\\Upload\\ep2.mp3"_s, 600 * 1024));
    main->TextDossierCible->setText(u"/"_s);
    QList<bool> enabled;
    QObject::connect(main->FileTransferUL[0], &publishing::FileTransfer::FileTransferProgress, main,
                     [&] {
                         for (QPushButton* button : main->CommandPublication) {
                             enabled << button->isEnabled();
                         }
                     });
    main->CommandPublication_Click(2);
    // Guards the next check: an empty list would contain no enabled button either.
    ASSERT_FALSE(enabled.isEmpty());
    EXPECT_FALSE(enabled.contains(true));
    for (QPushButton* button : main->CommandPublication) {
        EXPECT_TRUE(button->isEnabled());
    }
    QFile stored(server.home() + u"/ep2.mp3"_s);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), content);
}

// The port is read from the digits at the start of the box, after any blanks, and what follows is
// ignored. Connecting from the boxes logs no FTP text and lists nothing, unlike LaunchUpLoad(0).
TEST_F(PublicationPage, ConnecterReadsTheNumberAtTheStartOfThePort) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeTree(server);
    const QString port = QString::number(server.port());
    for (const QString& text : {port + u"x"_s, port + u".4"_s, u" "_s + port}) {
        SCOPED_TRACE(text.toStdString());
        clearLists();
        fillPage(server, text);
        main->CommandPublication_Click(0);
        EXPECT_TRUE(main->PvBConnecteFTP);
        EXPECT_EQ(main->ListViewPublication[0]->topLevelItemCount(), 0);
        EXPECT_TRUE(ftpTexts().isEmpty()) << ftpTexts().join(u'\n').toStdString();
        // Hanging up puts the flag back to false, so that the next text has to make its own
        // connection.
        main->CommandPublication_Click(3);
        EXPECT_FALSE(main->PvBConnecteFTP);
    }
    // No number: port 0, a failed connection that keeps the flag; "20.5": port 20, where no
    // server of the test listens.
    struct Refused {
        QString text;
        int32_t port;
    };
    for (const Refused& c : {Refused{u"abc"_s, 0}, Refused{u"20.5"_s, 20}}) {
        SCOPED_TRACE(c.text.toStdString());
        clearLists();
        fillPage(server, c.text);
        main->CommandPublication_Click(0);
        EXPECT_FALSE(main->PvBConnecteFTP);
        EXPECT_EQ(main->FileTransferUL[0]->Port, c.port);
        ASSERT_EQ(incidents().size(), 1);
        EXPECT_TRUE(incidents()[0].startsWith(u"Err:  UL: FTP: Connect error:"_s.trimmed()));
    }
    // The lists are cleared at the start of a pass, not at its end, so the incident of the last
    // case, "20.5", is still there to read.
    EXPECT_TRUE(incidents()[0].contains(u"port 20 "_s)) << incidents()[0].toStdString();
}

// The failed connection gives exactly one FTP text and one incident, and the buttons must work
// again afterwards.
TEST_F(PublicationPage, ConnecterToAServerThatHasStoppedIsAnIncident) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    // Has to come before stop(), so that the box gets the port while the server is still running.
    fillPage(server, {});
    server.stop();
    main->CommandPublication_Click(0);
    EXPECT_FALSE(main->PvBConnecteFTP);
    EXPECT_EQ(main->ListViewPublication[0]->topLevelItemCount(), 0);
    const QStringList logged = ftpTexts();
    ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged[0].startsWith(u"Err:  UL: FTP: Connect error: "_s))
        << logged[0].toStdString();
    ASSERT_EQ(incidents().size(), 1);
    for (QPushButton* button : main->CommandPublication) {
        EXPECT_TRUE(button->isEnabled());
    }
}

TEST_F(PublicationPage, DeconnecterEmptiesTheListAndSaysGoodbye) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeTree(server);
    useServer(server, {});
    ASSERT_TRUE(main->LaunchUpLoad(0, {}));
    ASSERT_GT(main->ListViewPublication[0]->topLevelItemCount(), 0);
    // Shows that no QUIT has been sent yet, so the one found further down comes from the button.
    EXPECT_FALSE(server.log().contains(u"QUIT"_s));
    main->CommandPublication_Click(3);
    EXPECT_EQ(main->ListViewPublication[0]->topLevelItemCount(), 0);
    EXPECT_FALSE(main->PvBConnecteFTP);
    EXPECT_TRUE(server.log().contains(u"QUIT"_s));
}

TEST_F(PublicationPage, OtherButtonsAndABlankServerDoNothing) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    // 1 and 2 are real buttons, pressed with no connection and no file; 7 and -1 match no button
    // and must be ignored.
    for (const int16_t index : {int16_t{1}, int16_t{7}, int16_t{-1}, int16_t{2}}) {
        main->CommandPublication_Click(index);
    }
    main->TxtServer->setText(u"   "_s);
    main->CommandPublication_Click(0);
    PbTFlux.FTPServeur = u"  "_s;
    // The port is a good one, so that the blank server name alone prevents the connection.
    PbTFlux.FTPNoPort = static_cast<int16_t>(server.port());
    EXPECT_FALSE(main->LaunchUpLoad(0, {}));
    EXPECT_FALSE(main->LaunchUpLoad(1, {}));
    EXPECT_FALSE(main->LaunchUpLoad(9, {}));
    EXPECT_FALSE(main->PvBConnecteFTP);
    EXPECT_TRUE(ftpTexts().isEmpty()) << ftpTexts().join(u'\n').toStdString();
    // The server runs throughout, so the lack of a USER command shows that no login was even
    // begun.
    EXPECT_FALSE(server.log().contains(u"USER"_s));
}

// The share of pixels of `image` that differ from its most common colour.
double inkShare(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    int most = 0;
    for (const int count : counts) {
        most = std::max(most, count);
    }
    // Computed as a double, which keeps the product from overflowing an int and the division below
    // from being cut to a whole number. Of 1000 pixels with 980 in the commonest colour, 20
    // differ, which gives 0.02; an image with no pixels gives 0.
    const double all = static_cast<double>(image.width()) * image.height();
    return all > 0 ? (all - most) / all : 0.0;
}

// Grabs the page as it is painted and checks that every box leaves a visible mark, then compares
// the masked boxes pixel by pixel with plain ones.
TEST_F(PublicationPage, TheDrawnPageShowsItsBoxesAndStarsInTheMaskedOnes) {
    main->show();
    QWidget* page = main->ListViewPublication[0]->parentWidget();
    // The page has to be the current tab and the pending events handled before the grab, so that
    // the layout has given the boxes their final places.
    main->SftTabsMain->setCurrentPage(main->SftTabsMain->indexOf(page));
    QCoreApplication::processEvents();
    main->TxtServer->setText(u"ftp.example.org"_s);
    main->TextPort->setText(u"2121"_s);
    main->TxtUser->setText(u"podcaster"_s);
    main->TxtPassword->setText(u"secret"_s);
    const QImage drawn = page->grab().toImage();
    ASSERT_FALSE(drawn.isNull());
    // Kept beside the test binary for a look by eye.
    const QString shot = QCoreApplication::applicationDirPath() + u"/publication_page.png"_s;
    EXPECT_TRUE(drawn.save(shot));
    EXPECT_FALSE(QImage(shot).isNull());
    EXPECT_GT(inkShare(drawn), 0.02);
    // Widget geometry is in logical units and the grabbed image in device pixels. At a ratio of 2,
    // a box of 100 by 20 at (10, 5) is cut out as 200 by 40 at (20, 10).
    const qreal ratio = drawn.devicePixelRatio();
    for (QWidget* box : std::initializer_list<QWidget*>{
             main->TxtServer, main->TextPort, main->TxtUser, main->TxtPassword,
             main->ComboPublicationConnexion, main->TextDossierFTP, main->ListeUploadFichier,
             main->CommandPublication[0], main->CommandPublication[3]}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QRect area = box->geometry();
        ASSERT_TRUE(page->rect().contains(area));
        // Whole, not squeezed against the page's edge.
        EXPECT_GE(area.height(), 20);
        const QImage part = drawn.copy(QRect(area.topLeft() * ratio, area.size() * ratio))
                                .convertToFormat(QImage::Format_RGB32);
        // A frame, a caption or a text: never a plain patch of the page.
        EXPECT_GT(inkShare(part), 0.01);
    }
    // The masked boxes draw what a plain box holding as many stars draws.
    for (platform::controls::TextBox* masked : {main->TxtPassword, main->TextPort}) {
        SCOPED_TRACE(masked->objectName().toStdString());
        // The mask shows one star per character, so a text of six characters is drawn as six
        // stars.
        EXPECT_EQ(masked->displayText(), QString(masked->text().size(), u'*'));
        // Takes the place, font and alignment of the masked box, as a difference in any of them
        // would change pixels. It lives for one pass only and goes before the next box is
        // compared.
        platform::controls::TextBox plain(page);
        plain.setGeometry(masked->geometry());
        plain.setFont(masked->font());
        plain.setAlignment(masked->alignment());
        plain.setText(QString(masked->text().size(), u'*'));
        // A child created after its parent was shown starts hidden, so it has to be shown itself.
        plain.show();
        EXPECT_EQ(masked->grab().toImage(), plain.grab().toImage());
    }
}

// Runs a login that fails and then a whole session that works, because both the error texts and
// the ordinary step lines could carry a password.
TEST_F(PublicationPage, NoPasswordInAnyLineOrBox) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeTree(server);
    const QString wrong = u"wrong-Secret-9"_s;
    fillPage(server, {});
    main->TxtPassword->setText(wrong);
    main->CommandPublication_Click(0);
    EXPECT_FALSE(main->PvBConnecteFTP);
    // Makes sure that the failed login did leave a text to search.
    ASSERT_EQ(incidents().size(), 1);
    useServer(server, u"/feeds/"_s);
    ASSERT_TRUE(main->LaunchUpLoad(0, {}));
    EXPECT_TRUE(main->LaunchUpLoad(2, localFile(u"C:\\Upload\\ep1.mp3"_s, 100)));
    main->LaunchUpLoad(3, {});
    // Gathers the log lines, the incidents, the questions put to the user and the transfer
    // object's own error text, then looks in them for the wrong password and the right one.
    const QString everything = logged().join(u'\n') + incidents().join(u'\n') +
                               questions.join(u'\n') + main->FileTransferUL[0]->ErrorText();
    EXPECT_FALSE(everything.contains(wrong));
    EXPECT_FALSE(everything.contains(FtpServer::password()));
    EXPECT_TRUE(questions.isEmpty());
}

} // namespace

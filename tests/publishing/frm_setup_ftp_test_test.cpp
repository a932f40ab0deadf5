/*
 * Drives the FTP test window against local servers and checks what a user would see together with
 * what the server logged. Most tests open the window through the shared fixture, start a
 * connection with TesterCnx or the Connect button, then compare the captions, folder box, listing
 * and message boxes with the server's log. A connect or listing blocks its caller while timers
 * still fire, so the tests that interrupt one arm a timer first and act from its callback. Servers
 * are often shared by several cases of one test, so log checks there count from a baseline taken
 * before the action.
 */
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidgetItem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "common/lib_main_ini.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_settings.h"
#include "common/twips.h"
#include "ftp_server.h"
#include "ftp_test_window_fixture.h"
#include "outside_tool.h"
#include "platform/controls/check_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/ftp/ftp_session.h"
#include "platform/win/msgbox.h"
#include "publishing/file_transfer.h"
#include "publishing/frm_setup_ftp_test.h"
#include "seam_guard.h"
#include "silent_listener.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;
namespace mb = platform::win::mb;

namespace {

using testsupport::FtpTestWindow;

// Pins the window as it stands before anything connects. Sizes are written in twips and converted
// with the same toPixels the expectations share, so the checks don't depend on one screen
// resolution.
TEST_F(FtpTestWindow, LoadsAsDesignedWithItsCaptionsAndStartValues) {
    open();
    EXPECT_EQ(window->windowTitle(), u"Test FTP"_s);
    EXPECT_EQ(window->frameConnect->title(), u"Paramètres"_s);
    const std::vector<std::pair<QLabel*, QString>> labels{
        {window->labelServer, u"Server Name:"_s}, {window->labelPort, u"Port:"_s},
        {window->labelTimeout, u"Timeout:"_s},    {window->labelUserName, u"User Name:"_s},
        {window->labelPassword, u"Password:"_s},  {window->labelRemoteFolder, u"Dossier"_s}};
    // The colon is part of the expected text for the connection fields, while the folder label has
    // none.
    for (const auto& [label, text] : labels) {
        EXPECT_EQ(label->text(), text);
    }
    EXPECT_EQ(window->editPort->Text(), u"21"_s);
    // alignment() returns a set of flags, so only the right-align bit is tested and a vertical
    // flag may be present too.
    EXPECT_TRUE(window->editPort->alignment() & Qt::AlignRight);
    EXPECT_EQ(window->editTimeout->Text(), u"60"_s);
    EXPECT_EQ(window->chkSecure->text(), u"Secure"_s);
    EXPECT_EQ(window->chkSecure->Value(), 0);
    EXPECT_EQ(window->editPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window->cmdConnect->text(), u"Connect"_s);
    EXPECT_TRUE(window->cmdConnect->isDefault());
    EXPECT_EQ(window->cmdUp->text(), u"Dossier parent"_s);
    // There is no parent folder to go to without a connection, so the button starts off.
    EXPECT_FALSE(window->cmdUp->isEnabled());
    EXPECT_EQ(window->CommandTransferer->text(), u"Transférer"_s);
    EXPECT_EQ(window->CommandFermer->text(), u"Fermer"_s);
    EXPECT_EQ(window->FileTransfer1->ControlMode, 1);
    const QStringList captions{u"Name"_s, u"Size"_s,  u"Permissions"_s,
                               u"Date"_s, u"Owner"_s, u"Group"_s};
    const QList<int> widths{2000, 1000, 1000, 2000, 1000, 1000};
    // A wrong column count stops the test here, because the loop below indexes six captions and
    // six widths.
    ASSERT_EQ(window->listFiles->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(window->listFiles->headerItem()->text(c), captions[c]);
        EXPECT_EQ(window->listFiles->columnWidth(c), common::twips::toPixels(widths[c]));
    }
    // The list ends at 2520 + 3075 = 5595 twips, which leaves 45 twips before the row of buttons
    // at 5640.
    EXPECT_EQ(window->listFiles->geometry(), common::twips::toPixels(QRect(0, 2520, 8145, 3075)));
    EXPECT_EQ(window->cmdConnect->geometry(), common::twips::toPixels(QRect(6780, 120, 1335, 375)));
    // The client area holds every control: the list's right edge (the design's outer width
    // would leave it 30 twips short) and the buttons under the list, with the connection
    // button's top margin below them (the design's outer height would cut them at 5700).
    EXPECT_EQ(window->size(), common::twips::toPixels(QSize(8145, 5640 + 375 + 120)));
    // Its right edge is 7080 + 1035 = 8115 twips, the same as that of the connection button (6780
    // + 1335), 30 twips inside the client width of 8145.
    EXPECT_EQ(window->CommandFermer->geometry(),
              common::twips::toPixels(QRect(7080, 5640, 1035, 375)));
    EXPECT_TRUE(window->rect().contains(window->CommandTransferer->geometry()));
    EXPECT_TRUE(window->rect().contains(window->CommandFermer->geometry()));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Checks how the requested path is resolved. The window goes down one name at a time from the root
// and skips a name it can't enter, so the folder reached may be shorter than the one asked for.
TEST_F(FtpTestWindow, TesterCnxWalksTheFolderOneNameAtATime) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    // The same last names exist at several depths, so a walk that skips a part still finds
    // something to enter. For "/missing/b" the first name is absent, the walk stays at the root,
    // and "b" is found there, which gives "/b".
    for (const QString& folder : {u"/b"_s, u"/a/b"_s, u"/emissions/2024"_s, u"/2024"_s}) {
        makeFolder(server, folder);
        makeFile(server, folder + u"/inside.txt"_s);
    }
    makeFile(server, u"/plain"_s);
    // The link points to a real folder that holds "b". If links were followed, "/link/b" would end
    // in "/link/b" instead of the expected "/b".
    ASSERT_TRUE(QFile::link(server.home() + u"/a"_s, server.home() + u"/link"_s));
    // For a requested folder, box is the path the window must show at the end and entered lists
    // the names sent to the server one by one. In "/a//b" the empty part between the slashes must
    // send nothing, so entered is just "a" and "b".
    struct Case {
        QString folder;
        QString box;
        QStringList entered;
    } const cases[] = {
        {u"/missing/b"_s, u"/b"_s, {u"b"_s}},
        {u"/a//b"_s, u"/a/b"_s, {u"a"_s, u"b"_s}},
        {u"/"_s, u"/"_s, {}},
        // Text before the first "/" is never looked for.
        {u"emissions/2024"_s, u"/2024"_s, {u"2024"_s}},
        {u"emissions"_s, u"/"_s, {}},
        // A file or a link of that name is passed over.
        {u"/plain/b"_s, u"/b"_s, {u"b"_s}},
        {u"/link/b"_s, u"/b"_s, {u"b"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        reopen();
        // One server serves all the cases and its log keeps growing, so the folder changes made
        // earlier are counted here and skipped below.
        const qsizetype before = cwds(server).size();
        test(server, c.folder);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(window->cmdConnect->text(), u"Disconnect"_s);
        EXPECT_EQ(window->editRemoteFolder->Text(), c.box);
        EXPECT_EQ(window->PvSDossierCourant, c.box);
        // Each name entered is one CWD of the name as it stands; the session's own moves name
        // whole paths.
        QStringList entered;
        // A name without a leading slash is a step of the walk. Absolute paths are left out
        // because they don't show which names were looked for.
        for (const QString& folder : cwds(server).mid(before)) {
            if (!folder.startsWith(u'/')) {
                entered << folder;
            }
        }
        EXPECT_EQ(entered, c.entered);
        // The root holds several entries made by the setup, so the listing is compared only for
        // the folders that contain just inside.txt.
        if (c.box != u"/"_s) {
            EXPECT_EQ(names(), QStringList{u"inside.txt"_s});
        }
    }
}

// A server name made of spaces counts as blank. The fields still take the request's values
// untrimmed and the index is kept, but the folder box shows the root, not the requested
// "/emissions".
TEST_F(FtpTestWindow, BlankServerFillsTheFieldsAndConnectsNothing) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    open();
    // A value that differs from both the requested folder and the root shows that the call itself
    // rewrites the box.
    window->editRemoteFolder->setText(u"/before"_s);
    window->TesterCnx(u"   "_s, server.port(), u" moi "_s, u"pw"_s, u"/emissions"_s, 3);
    EXPECT_EQ(window->editServerName->Text(), u"   "_s);
    EXPECT_EQ(window->editPort->Text(), QString::number(server.port()));
    EXPECT_EQ(window->editUserName->Text(), u" moi "_s);
    EXPECT_EQ(window->editPassword->Text(), u"pw"_s);
    EXPECT_EQ(window->editRemoteFolder->Text(), u"/"_s);
    EXPECT_EQ(window->PvIIndex, 3);
    EXPECT_EQ(window->cmdConnect->text(), u"Connect"_s);
    EXPECT_TRUE(boxes.empty());
    // The command name is searched without its arrow, so a login trace in any form would fail the
    // check.
    EXPECT_FALSE(server.log().contains(u"USER"_s));
}

// A refused login must leave the window ready for another try: button back to "Connect", parent
// button off, list empty.
TEST_F(FtpTestWindow, WrongPasswordShowsTheFailureAndComesBackToConnect) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    open();
    window->TesterCnx(u"127.0.0.1"_s, server.port(), FtpServer::user(), u"wrong-Secret"_s, u"/"_s,
                      3);
    const QString text = lastMessage();
    // The cause in French, then the server's own words.
    EXPECT_TRUE(text.startsWith(u"Echec de la connexion. Erreur: \r\nUtilisateur ou mot de passe "
                                u"refusé ("_s))
        << text.toStdString();
    // The message quotes the server's reply, so this guards against the typed password showing up
    // in the box.
    EXPECT_FALSE(text.contains(u"wrong-Secret"_s));
    EXPECT_EQ(window->cmdConnect->text(), u"Connect"_s);
    EXPECT_TRUE(window->cmdConnect->isEnabled());
    EXPECT_FALSE(window->cmdUp->isEnabled());
    EXPECT_EQ(window->listFiles->topLevelItemCount(), 0);
}

// A request on a window already connected ends that connection first, then connects with the
// new fields and walks to the new folder, as on a window just opened.
TEST_F(FtpTestWindow, SecondRequestWhileConnectedEndsTheConnectionThenWalksToItsFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFolder(server, u"/emissions"_s);
    makeFile(server, u"/emissions/ep.mp3"_s);
    makeFolder(server, u"/autre/sous"_s);
    makeFile(server, u"/autre/sous/x.mp3"_s);
    // The first case repeats the folder already shown, which proves that the window reconnects
    // even when nothing in the request has changed.
    const struct {
        const char* name;
        QString folder;
        QString box;
        QStringList listed;
    } kCases[] = {
        {"the same folder again", u"/emissions"_s, u"/emissions"_s, {u"ep.mp3"_s}},
        {"another folder", u"/autre/sous"_s, u"/autre/sous"_s, {u"x.mp3"_s}},
        {"the start folder", u"/"_s, u"/"_s, {u"autre"_s, u"emissions"_s}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        reopen();
        test(server, u"/emissions"_s);
        // Without this listing the second request would not start from a connected window and the
        // case would prove nothing.
        ASSERT_EQ(names(), QStringList{u"ep.mp3"_s});
        // Text logged from here on belongs to the second request, so the QUIT and USER found below
        // can't come from the first connection.
        const QString logBefore = server.log();
        window->TesterCnx(u"127.0.0.1"_s, server.port(), FtpServer::user(), FtpServer::password(),
                          c.folder, -1);
        // The index of the latest request replaces the one kept before, and a negative value is
        // stored as it is.
        EXPECT_EQ(window->PvIIndex, -1);
        EXPECT_EQ(window->cmdConnect->text(), u"Disconnect"_s);
        EXPECT_TRUE(window->cmdUp->isEnabled());
        EXPECT_EQ(window->editRemoteFolder->Text(), c.box);
        EXPECT_EQ(window->PvSDossierCourant, c.box);
        EXPECT_EQ(names(), c.listed);
        // The connection was ended before the new login.
        const QString since = server.log().mid(logBefore.size());
        const qsizetype quit = since.indexOf(u"<- QUIT"_s);
        const qsizetype login = since.indexOf(u"<- USER"_s);
        // indexOf gives -1 when the text is absent. Without this check, a missing QUIT would still
        // satisfy the comparison below, since any login position is greater than -1.
        EXPECT_GE(quit, 0);
        EXPECT_GT(login, quit);
        EXPECT_TRUE(boxes.empty());
    }
}

// A request that comes while a connect still waits on a server that never answers: the program
// ends that attempt itself, without a box, then connects for the last request and walks to its
// folder, whoever started the attempt.
TEST_F(FtpTestWindow, ARequestDuringAConnectEndsItQuietlyAndConnectsForTheLast) {
    // The listener accepts no conversation, so a connect to it keeps waiting until something ends
    // it. A second one on another port lets a case queue a request that would hang as well if it
    // were really tried.
    testsupport::SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    testsupport::SilentListener otherSilent;
    ASSERT_GT(otherSilent.port(), 0);
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFolder(server, u"/emissions/matin"_s);
    makeFile(server, u"/emissions/matin/ep.mp3"_s);
    // The indexes 3 and 5 used with this helper differ from the -1 of the last request, so the
    // final PvIIndex tells which request won.
    const auto request = [this](int port, const QString& folder, int16_t index) {
        window->TesterCnx(u"127.0.0.1"_s, port, u"u"_s, u"p"_s, folder, index);
    };
    const struct {
        const char* name;
        // Starts the attempt that waits.
        std::function<void()> first;
        // The requests made while it waits, the last on the working server.
        std::vector<int> silentPortsBefore;
    } kCases[] = {
        {"an earlier request's connect", [&] { request(silent.port(), u"/autre"_s, 3); }, {}},
        {"the user's press of Connect",
         [&] {
             window->editServerName->setText(u"127.0.0.1"_s);
             window->editPort->setText(QString::number(silent.port()));
             window->cmdConnect->click();
         },
         {}},
        {"two requests while it waits",
         [&] { request(silent.port(), u"/autre"_s, 3); },
         {otherSilent.port()}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        reopen();
        // The working server is shared by the cases, so its earlier logins are subtracted at the
        // end.
        const qsizetype loginsBefore = server.log().count(u"<- USER"_s);
        // The next requests, made once the window shows the attempt waiting.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, window, [&] {
            // "Cancel" is the caption shown while a connect is under way. Before it appears there
            // is nothing to overtake, so the timer just tries again 10 ms later.
            if (window->cmdConnect->text() != u"Cancel"_s) {
                return;
            }
            // Stopped before the requests are made, since they may let events run and this
            // callback would then start a second time.
            poll.stop();
            // In the last case this request is itself replaced by the next one while the first
            // attempt still waits, so it must leave no trace.
            for (int port : c.silentPortsBefore) {
                request(port, u"/ailleurs"_s, 5);
            }
            window->TesterCnx(u"127.0.0.1"_s, server.port(), FtpServer::user(),
                              FtpServer::password(), u"/emissions/matin"_s, -1);
        });
        poll.start();
        QElapsedTimer clock;
        clock.start();
        // Blocks until the waiting attempt ends. The timer fires inside this call, so it has to be
        // running already.
        c.first();
        // A timer still active means the callback never saw "Cancel", so no request was made and
        // the checks below would have nothing to show.
        EXPECT_FALSE(poll.isActive()) << "the attempt was seen waiting";
        // The last request may be carried out only after the first call has returned, so events
        // are pumped until the window is both connected and in the requested folder. Either sign
        // alone could be seen too early.
        const bool walked = [&] {
            while (clock.elapsed() < 30000) {
                if (window->cmdConnect->text() == u"Disconnect"_s &&
                    window->editRemoteFolder->Text() == u"/emissions/matin"_s) {
                    return true;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            return false;
        }();
        EXPECT_TRUE(walked);
        // Well within the attempt's own 60 s time-out: it was ended, not waited for.
        EXPECT_LT(clock.elapsed(), 30000);
        // One more pass gives a late message box the chance to appear before the list of boxes is
        // checked.
        QCoreApplication::processEvents();
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(boxes.empty()) << boxes.front().prompt.toStdString();
        EXPECT_EQ(window->editServerName->Text(), u"127.0.0.1"_s);
        EXPECT_EQ(window->editPort->Text(), QString::number(server.port()));
        EXPECT_EQ(window->PvIIndex, -1);
        EXPECT_EQ(window->PvSDossierCourant, u"/emissions/matin"_s);
        EXPECT_EQ(names(), QStringList{u"ep.mp3"_s});
        EXPECT_TRUE(window->cmdConnect->isEnabled());
        EXPECT_TRUE(window->cmdUp->isEnabled());
        // With two requests queued, only the last may reach a login, so the count grows by exactly
        // one.
        EXPECT_EQ(server.log().count(u"<- USER"_s), loginsBefore + 1) << "one login, the last's";
    }
}

// A server that logs in but never answers a listing's data connection (a firewall on passive
// data), or never answers the change into one folder: a request, or the user's "Disconnect",
// while the window waits on that call ends it at once and without a box, and the overtaken
// server sees no new login just for a goodbye. "Dossier parent" is off whenever the button reads
// "Connect".
TEST_F(FtpTestWindow, ARequestOrADisconnectDuringAListingOrAFolderChangeEndsItQuietly) {
    // Two servers are used so that the logs tell the connections apart: this one is left hanging,
    // the other takes the request that overtakes it.
    FtpServer hanging;
    ASSERT_TRUE(hanging.started());
    makeFolder(hanging, u"/autre"_s);
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFolder(server, u"/emissions/matin"_s);
    makeFile(server, u"/emissions/matin/ep.mp3"_s);
    // Every command that could open or use a data connection for a listing is left unanswered, so
    // the window can't get round the silence by trying another one.
    const QJsonObject noListing{
        {u"silent_on"_s, QJsonArray{u"EPSV"_s, u"PASV"_s, u"LIST"_s, u"MLSD"_s, u"NLST"_s}}};
    // Only the change into a folder ending in "autre" is left unanswered. The login and the root
    // listing still work, so the wait falls in the walk.
    const QJsonObject noFolderChange{{u"silent_on_suffix"_s, QJsonObject{{u"CWD"_s, u"autre"_s}}}};
    const struct {
        const char* name;
        QJsonObject faults;
        // The user presses "Disconnect" once the call waits; otherwise a request comes.
        bool disconnect;
    } kCases[] = {
        {"a request during the listing", noListing, false},
        {"a request during a folder change", noFolderChange, false},
        {"the user's Disconnect during the listing", noListing, true},
        {"the user's Disconnect during a folder change", noFolderChange, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        reopen();
        hanging.setFaults(c.faults);
        // The server logs its silences, closes and logins for all the cases together, so each
        // check below compares with these starting counts.
        const qsizetype silencesBefore = hanging.log().count(u"silent to"_s);
        const qsizetype closesBefore = hanging.log().count(u"FTP session closed"_s);
        const qsizetype hangingLoginsBefore = hanging.log().count(u"<- USER"_s);
        const qsizetype loginsBefore = server.log().count(u"<- USER"_s);
        // Latches a state that may last only a moment. A check at the end would miss a parent
        // button that was briefly enabled while the caption read "Connect".
        bool upWhileConnect = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, window, [&] {
            if (window->cmdConnect->text() == u"Connect"_s && window->cmdUp->isEnabled()) {
                upWhileConnect = true;
            }
        });
        watch.start();
        QString captionWhileWaiting;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, window, [&] {
            // A new silence in the log is the sign that the window is now waiting on the
            // unanswered command, so the interruption doesn't rely on a fixed delay.
            if (hanging.log().count(u"silent to"_s) == silencesBefore) {
                return;
            }
            poll.stop();
            // Read before the interruption changes it. The login has succeeded by then, so the
            // button already offers "Disconnect" and not "Cancel".
            captionWhileWaiting = window->cmdConnect->text();
            if (c.disconnect) {
                window->cmdConnect->click();
            } else {
                window->TesterCnx(u"127.0.0.1"_s, server.port(), FtpServer::user(),
                                  FtpServer::password(), u"/emissions/matin"_s, -1);
            }
        });
        poll.start();
        window->TesterCnx(u"127.0.0.1"_s, hanging.port(), FtpServer::user(), FtpServer::password(),
                          u"/autre"_s, 3);
        EXPECT_FALSE(poll.isActive()) << "the window was seen waiting";
        EXPECT_EQ(captionWhileWaiting, u"Disconnect"_s);
        // Done when the second request has walked, or when the ended connection is closed and
        // the session has forgotten its server (its goodbye owed to the call is said).
        QElapsedTimer clock;
        clock.start();
        // The two outcomes end differently. After a request, the caption and the current folder
        // show success. After a disconnect the window looks idle at once, so the end is read from
        // the server's log and from the session's emptied RemoteFolder.
        const auto done = [&] {
            return c.disconnect ? hanging.log().count(u"FTP session closed"_s) > closesBefore &&
                                      window->FileTransfer1->RemoteFolder().isEmpty()
                                : window->cmdConnect->text() == u"Disconnect"_s &&
                                      window->PvSDossierCourant == u"/emissions/matin"_s;
        };
        // The limit of 30 s keeps a failure from hanging the run, and the check after the loop
        // reports it.
        while (!done() && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_TRUE(done());
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes.empty()) << boxes.front().prompt.toStdString();
        EXPECT_FALSE(upWhileConnect);
        EXPECT_TRUE(window->cmdConnect->isEnabled());
        // Its one login is the request's own.
        EXPECT_EQ(hanging.log().count(u"<- USER"_s), hangingLoginsBefore + 1)
            << hanging.log().toStdString();
        // A disconnect must leave an empty, idle window and must not touch the other server, while
        // a request must end with one login there and its folder listed.
        if (c.disconnect) {
            EXPECT_EQ(window->cmdConnect->text(), u"Connect"_s);
            EXPECT_FALSE(window->cmdUp->isEnabled());
            EXPECT_EQ(window->listFiles->topLevelItemCount(), 0);
            EXPECT_EQ(server.log().count(u"<- USER"_s), loginsBefore);
        } else {
            EXPECT_EQ(window->editPort->Text(), QString::number(server.port()));
            EXPECT_EQ(window->PvIIndex, -1);
            EXPECT_EQ(names(), QStringList{u"ep.mp3"_s});
            EXPECT_TRUE(window->cmdUp->isEnabled());
            EXPECT_EQ(server.log().count(u"<- USER"_s), loginsBefore + 1);
        }
        // The server is reused by the next case, so its faults are cleared before that case sets
        // its own.
        hanging.setFaults({});
    }
}

// "Cancel" while a request waits for the attempt's end drops that request: the attempt ends as
// the user's cancel, and nothing connects after it.
TEST_F(FtpTestWindow, CancelDropsTheRequestKeptForAfterTheAttempt) {
    testsupport::SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    FtpServer server;
    ASSERT_TRUE(server.started());
    open();
    // Stays false if the timer never finds a connect in progress, so the test can't pass without
    // the second request having been made.
    bool kept = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, window, [&] {
        if (window->cmdConnect->text() != u"Cancel"_s) {
            return;
        }
        poll.stop();
        window->TesterCnx(u"127.0.0.1"_s, server.port(), FtpServer::user(), FtpServer::password(),
                          u"/"_s, -1);
        // The second TesterCnx returns while the first connect is still running, so the caption
        // must still be "Cancel". That makes the click below a cancel and not a new connect.
        kept = window->cmdConnect->text() == u"Cancel"_s;
        window->cmdConnect->click();
    });
    poll.start();
    window->TesterCnx(u"127.0.0.1"_s, silent.port(), u"u"_s, u"p"_s, u"/"_s, 3);
    EXPECT_TRUE(kept) << "the second request came while the first still connected";
    // What the attempt's end left for the event loop runs now.
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::processEvents();
    }
    // Unlike an attempt overtaken by a request, which ends without a box, a cancel by the user is
    // reported even when a request was waiting.
    EXPECT_EQ(lastMessage(), u"Echec de la connexion. Erreur: \r\nOpération annulée"_s);
    // The dropped request was the only one aimed at this server, so any login here would mean it
    // had been carried out after all.
    EXPECT_FALSE(server.log().contains(u"<- USER"_s));
    EXPECT_EQ(window->cmdConnect->text(), u"Connect"_s);
    EXPECT_TRUE(window->cmdConnect->isEnabled());
    EXPECT_FALSE(window->cmdUp->isEnabled());
}

// The cancelled connect is still on the call stack when the click returns. The button stays off
// until it has unwound, so a second press can't act on an attempt that is already ending.
TEST_F(FtpTestWindow, CancelDuringAConnectDisablesTheButtonUntilTheCallReturns) {
    testsupport::SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    open();
    window->editServerName->setText(u"127.0.0.1"_s);
    window->editPort->setText(QString::number(silent.port()));
    QString captionDuring;
    // Starts at the value the check rejects, so a timer that never fires fails the test.
    bool enabledAfterCancel = true;
    // Armed before the click below, which doesn't return until the connect is over. The 300 ms
    // give the attempt time to start waiting.
    QTimer::singleShot(300, window, [&] {
        captionDuring = window->cmdConnect->text();
        window->cmdConnect->click();
        enabledAfterCancel = window->cmdConnect->isEnabled();
    });
    window->cmdConnect->click();
    EXPECT_EQ(captionDuring, u"Cancel"_s);
    EXPECT_FALSE(enabledAfterCancel);
    // The user's own cancel is a failure of the connect, said in French.
    EXPECT_EQ(lastMessage(), u"Echec de la connexion. Erreur: \r\nOpération annulée"_s);
    EXPECT_EQ(window->cmdConnect->text(), u"Connect"_s);
    EXPECT_TRUE(window->cmdConnect->isEnabled());
}

TEST_F(FtpTestWindow, ConnectListsAndDisconnectEmptiesAndSaysGoodbye) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFile(server, u"/feed.xml"_s);
    open();
    // The spaces around the address, and the one after the user name below, must not prevent the
    // login.
    window->editServerName->setText(u" 127.0.0.1 "_s);
    window->editPort->setText(QString::number(server.port()));
    window->editUserName->setText(FtpServer::user() + u" "_s);
    window->editPassword->setText(FtpServer::password());
    // Enter in a box of the connection presses the default button.
    pressEnter(window->editUserName);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(window->cmdConnect->text(), u"Disconnect"_s);
    EXPECT_TRUE(window->cmdUp->isEnabled());
    EXPECT_EQ(names(), QStringList{u"feed.xml"_s});
    EXPECT_EQ(window->editRemoteFolder->Text(), u"/"_s);
    // Position 1 is the end of "/", so the caret sits after the path and typing continues it
    // instead of replacing it.
    EXPECT_EQ(window->editRemoteFolder->cursorPosition(), 1);
    EXPECT_FALSE(window->editRemoteFolder->hasSelectedText());
    // Shows that the connection is still open after the listing, so the QUIT found below comes
    // from the click on "Disconnect".
    EXPECT_FALSE(server.log().contains(u"<- QUIT"_s));
    window->cmdConnect->click();
    EXPECT_EQ(window->cmdConnect->text(), u"Connect"_s);
    EXPECT_EQ(window->listFiles->topLevelItemCount(), 0);
    EXPECT_FALSE(window->cmdUp->isEnabled());
    EXPECT_TRUE(server.log().contains(u"<- QUIT"_s));
}

// Takes one window through three states: TLS with an unknown authority, TLS with a known one, then
// clear text. Secure follows the tick box at each connect, while SecureOptions keeps its value
// after the box is unticked.
TEST_F(FtpTestWindow, SecureUsesVerifiedTlsAndKeepsItsOptionsOnceSet) {
    FtpServerOptions options;
    options.tls = true;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    makeFile(server, u"/secret.txt"_s);
    open();
    window->chkSecure->setValue(1);
    // Not trusted yet: the certificate is refused.
    test(server, u"/"_s);
    EXPECT_TRUE(lastMessage().startsWith(u"Echec de la connexion. Erreur: \r\n"_s));
    EXPECT_TRUE(window->FileTransfer1->Secure);
    EXPECT_EQ(window->FileTransfer1->SecureOptions, 8192);
    // The authority is added while the window stays open, so the next press must succeed with the
    // fields already filled and without reopening.
    platform::ftp::setExtraTrustedAuthority(server.authorityFile());
    window->cmdConnect->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(window->cmdConnect->text(), u"Disconnect"_s);
    EXPECT_EQ(names(), QStringList{u"secret.txt"_s});
    // This press disconnects. The next one, after the box is unticked, is the press that tries to
    // connect again.
    window->cmdConnect->click();
    // Unticked: clear text, which this server refuses; the options stay as they were.
    window->chkSecure->setValue(0);
    window->cmdConnect->click();
    EXPECT_TRUE(lastMessage().startsWith(u"Echec de la connexion. Erreur: \r\n"_s));
    EXPECT_FALSE(window->FileTransfer1->Secure);
    EXPECT_EQ(window->FileTransfer1->SecureOptions, 8192);
}

// Both boxes are read up to the first character that can't belong to a number, and a half is
// rounded to the even neighbour: " 20.5x" gives 20, "7.5" gives 8 and "9.5" gives 10. Text with no
// leading number, or an empty box, gives 0.
TEST_F(FtpTestWindow, PortAndTimeoutAreTheNumbersAtTheStartOfTheirBoxes) {
    struct Case {
        QString port;
        QString timeout;
        int32_t expectedPort;
        int32_t expectedTimeout;
    } const cases[] = {
        {u"abc"_s, QString(), 0, 0},
        {u" 20.5x"_s, u"7.5"_s, 20, 8},
        {u"9.5"_s, u"abc"_s, 10, 0},
    };
    open();
    // Nothing listens on these ports of this host: each try ends at once.
    window->editServerName->setText(u"127.0.0.1"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.toStdString());
        window->editPort->setText(c.port);
        window->editTimeout->setText(c.timeout);
        window->cmdConnect->click();
        // The converted values are read from the session control after the failed try, so they are
        // the ones the connect was started with.
        EXPECT_EQ(window->FileTransfer1->Port, c.expectedPort);
        EXPECT_EQ(window->FileTransfer1->Timeout, c.expectedTimeout);
        EXPECT_TRUE(lastMessage().startsWith(u"Echec de la connexion. Erreur: \r\n"_s));
        EXPECT_EQ(window->cmdConnect->text(), u"Connect"_s);
    }
}

TEST_F(FtpTestWindow, CloseBoxDuringAConnectCancelsItAndTheWindowGoesAfterTheCall) {
    testsupport::SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    open();
    window->editServerName->setText(u"127.0.0.1"_s);
    window->editPort->setText(QString::number(silent.port()));
    // A known place on the screen, read back at the end from the saved positions.
    window->move(40, 50);
    // QPointer turns null when the window is destroyed, so it can be tested afterwards without
    // touching the deleted object.
    const QPointer<FrmSetupFTPTest> alive(window);
    bool aliveAfterClose = false;
    QTimer::singleShot(300, window, [&] {
        window->close();
        // Forces out any pending deletion while the connect is still on the stack. Destroying the
        // window here would leave that call to return into a dead object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAfterClose = !alive.isNull();
    });
    QElapsedTimer clock;
    clock.start();
    window->cmdConnect->click();
    // Far below the 60 s that the time-out box starts with, so the close must have ended the wait.
    EXPECT_LT(clock.elapsed(), 10000);
    // The window outlived its close until the call had returned.
    EXPECT_TRUE(aliveAfterClose);
    EXPECT_FALSE(FrmSetupFTPTest::isLoaded());
    // Closing gives up the attempt silently, whereas a press of "Cancel" shows the failure box.
    EXPECT_TRUE(boxes.empty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
    const QString positions = Lib_Public::NomFichierSettings(u"_Positions"_s, u".Ini"_s);
    // The position is stored in twips, so the 40 pixels are converted before the comparison. The
    // "?" default makes a missing entry fail clearly.
    EXPECT_EQ(Lib_Main::LectureIni(positions, u"FrmPos"_s, u"FrmSetupFTPTest_Left"_s, u"?"_s),
              QString::number(common::twips::fromPixels(40)));
}

// Two ways out of a connected window. The close box leaves its controls untouched, while "Fermer"
// goes through a disconnect first. Both save the position and unload the window.
TEST_F(FtpTestWindow, CloseBoxLeavesTheStateAndFermerDisconnectsFirst) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFile(server, u"/feed.xml"_s);
    const QString positions = Lib_Public::NomFichierSettings(u"_Positions"_s, u".Ini"_s);
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "Fermer" : "close box");
        reopen();
        test(server, u"/"_s);
        ASSERT_EQ(window->cmdConnect->text(), u"Disconnect"_s);
        // The two cases use different places, 30 and 70 pixels, so the second can't pass on the
        // value saved by the first.
        window->move(byButton ? 70 : 30, 20);
        const QPointer<FrmSetupFTPTest> shown(window);
        const qsizetype quits = server.log().count(u"<- QUIT"_s);
        if (byButton) {
            // Enter on a button that has the focus presses that button, not "Connect".
            window->CommandFermer->setFocus();
            pressEnter(window->CommandFermer);
            // The QUIT is already in the log when the key press returns, so the goodbye is part of
            // closing and isn't left for later.
            EXPECT_EQ(server.log().count(u"<- QUIT"_s), quits + 1);
            EXPECT_EQ(window->cmdConnect->text(), u"Connect"_s);
        } else {
            window->close();
            // No press of "Disconnect": the caption and the listing stay as they were.
            EXPECT_EQ(window->cmdConnect->text(), u"Disconnect"_s);
            EXPECT_EQ(names(), QStringList{u"feed.xml"_s});
        }
        // The window counts as unloaded as soon as it is closed, although the object exists until
        // its deferred deletion runs. That is why its controls could still be read above.
        EXPECT_FALSE(FrmSetupFTPTest::isLoaded());
        EXPECT_EQ(Lib_Main::LectureIni(positions, u"FrmPos"_s, u"FrmSetupFTPTest_Left"_s, u"?"_s),
                  QString::number(common::twips::fromPixels(byButton ? 70 : 30)));
        // Runs the deferred deletion, after which the window pointer must not be used. The next
        // case opens a new window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown.isNull());
    }
}

// The folder change is attempted even without a connection, and the session's refusal is what the
// user sees. The typed path is then replaced by the current folder, which is empty here.
TEST_F(FtpTestWindow, EnterInTheFolderBoxBeforeAnyConnectionAsksAllTheSame) {
    open();
    window->editRemoteFolder->setText(u"/emissions"_s);
    pressEnter(window->editRemoteFolder);
    EXPECT_EQ(lastMessage(),
              u"Impossible de changer de dossier. Erreur:\r\nPas de connexion au serveur"_s);
    // Back to the last listed folder: none yet.
    EXPECT_EQ(window->editRemoteFolder->Text(), QString());
    EXPECT_EQ(window->cmdConnect->text(), u"Connect"_s);
}

TEST_F(FtpTestWindow, FocusOnTheUserOrPasswordBoxSelectsItsText) {
    open();
    for (platform::controls::TextBox* box : {window->editUserName, window->editPassword}) {
        box->setText(u"podcaster"_s);
        // Removes any selection left by setText, so the selected text checked below can only come
        // from the focus event.
        box->deselect();
        QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
        // The event is sent straight to the box and handled before the call returns, so the test
        // doesn't depend on the window being active on the desktop.
        QCoreApplication::sendEvent(box, &focus);
        EXPECT_EQ(box->selectedText(), u"podcaster"_s);
    }
}

} // namespace

// The FTP connection rows of the options window and "Transférer" of the test window, on the
// started program: the test window opens over the options window, the rows and the show page take
// the connection back.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QWindow>
#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "ftp_server.h"
#include "log_capture.h"
#include "logged_lines.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "publishing/frm_setup_ftp_test.h"
#include "silent_listener.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
using testsupport::FtpServer;
namespace mb = platform::win::mb;

namespace {

// Works the connection rows of the options window, the show page of the main window and the FTP
// test window by filling their boxes and clicking their buttons, then reads the boxes back. A
// connection travels as a list of five texts in one fixed order (server, port, user, password,
// folder), so a list read from a row, from the show page or from a literal can be compared
// directly. Message boxes are caught in a shared list that the helpers check and empty, so an
// unexpected box shows up in a later check. Tests that need a connection start a local FTP server
// and count the commands in its log.
class FtpRows : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // An earlier program's unload asked the application to end: every event loop started
        // since then would return at once. One short run of the application's loop forgets it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        StartedProgram::SetUp();
        // Records the request and answers at once, so a message box never holds a test up waiting
        // for a user.
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
        setup = FrmSetup::instance();
        // Both "modified" flags start false, so that a flag found true later was raised by what
        // the test did.
        Lib_Public::PbBSetupModifInternet = false;
        main->PbBEmissionModifiee = false;
    }
    void TearDown() override {
        // The reverse of SetUp: the test window goes first and its pending events run while the
        // program still exists, then the base class ends the program.
        FrmSetupFTPTest::unload();
        QCoreApplication::processEvents();
        StartedProgram::TearDown();
    }

    // Needs five texts and does not check their number. The mode is the list index of the row's
    // connection combo; row() does not read it back, so tests compare that combo separately.
    void fillRow(size_t i, const QStringList& texts, int mode) {
        setup->TexteFTPServeur[i]->setText(texts[0]);
        setup->TexteFTPNoPort[i]->setText(texts[1]);
        setup->TexteFTPUser[i]->setText(texts[2]);
        setup->TexteFTPPW[i]->setText(texts[3]);
        setup->TexteFTPDossier[i]->setText(texts[4]);
        setup->ComboFTPCnx[i]->setListIndex(mode);
    }
    QStringList row(size_t i) const {
        return {setup->TexteFTPServeur[i]->Text(), setup->TexteFTPNoPort[i]->Text(),
                setup->TexteFTPUser[i]->Text(), setup->TexteFTPPW[i]->Text(),
                setup->TexteFTPDossier[i]->Text()};
    }
    // Gives the texts in the same order as row(), which lets one expected list serve for both
    // places.
    QStringList showPage() const {
        return {main->TexteEmission[emission::texte::Serveur]->Text(),
                main->TexteEmission[emission::texte::Port]->Text(),
                main->TexteEmission[emission::texte::Utilisateur]->Text(),
                main->TexteEmission[emission::texte::MotDePasse]->Text(),
                main->TexteEmission[emission::texte::Dossier]->Text()};
    }
    // Leaves the connection combo alone. Tests that check PbBEmissionModifiee clear it after this
    // call, so that filling the page cannot count as the change they look for.
    void fillShowPage(const QStringList& texts) {
        main->TexteEmission[emission::texte::Serveur]->setText(texts[0]);
        main->TexteEmission[emission::texte::Port]->setText(texts[1]);
        main->TexteEmission[emission::texte::Utilisateur]->setText(texts[2]);
        main->TexteEmission[emission::texte::MotDePasse]->setText(texts[3]);
        main->TexteEmission[emission::texte::Dossier]->setText(texts[4]);
    }
    // The port and the folder are typed into the boxes after TesterCnx, because that call takes
    // the port as a number and could not carry a text such as " 21x". It is given "/" as folder,
    // so texts[4] is a folder the window shows without having listed it. The index decides where
    // "Transférer" writes: a row number, or -1 for the show page.
    FrmSetupFTPTest* fields(const QStringList& texts, int16_t index) {
        FrmSetupFTPTest* w = FrmSetupFTPTest::showOver(setup);
        w->TesterCnx(texts[0], 0, texts[2], texts[3], u"/"_s, index);
        w->editPort->setText(texts[1]);
        w->editRemoteFolder->setText(texts[4]);
        return w;
    }
    void expectTooLong(int width) {
        // A failed ASSERT leaves this helper but not the test that called it; the boxes are then
        // not cleared and the test's later checks on them fail too.
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].prompt,
                  u"Texte trop long pour ce champ : %1 caractères au plus."_s.arg(width));
        EXPECT_EQ(boxes[0].buttons, mb::vbCritical);
        EXPECT_EQ(boxes[0].title, main->windowTitle());
        boxes.clear();
    }
    // The one box of a "Transférer" whose folder box shows a folder it did not hand over.
    void expectFolderKept(const QString& shown, const QString& kept) {
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(
            boxes[0].prompt,
            u"Dossier non transféré : « %1 » n'a pas été ouvert sur le serveur (Entrée "
            u"dans la case « Dossier » l'ouvre). Le dossier reste « %2 »."_s.arg(shown, kept));
        EXPECT_EQ(boxes[0].buttons, mb::vbCritical);
        // Emptied so that the next check counts just the boxes that come after this one.
        boxes.clear();
    }
    // Every line logged since the test began: the day files, then the lists still held.
    static QStringList logged() { return testsupport::loggedSoFar(); }

    // Set in SetUp once the program has started; null before that.
    FrmSetup* setup = nullptr;
    std::vector<platform::win::MsgBoxRequest> boxes;
};

TEST_F(FtpRows, TestButtonOpensTheWindowOverTheOptionsWindowWithTheRowsValues) {
    QStringList calls;
    // The observer records the arguments and does not replace the call: the window is still
    // filled, as the port box shows further down.
    FrmSetupFTPTest::TesterCnxObserver::Guard g([&](const QString& s, int32_t port,
                                                    const QString& u, const QString& p,
                                                    const QString& d, int16_t index) {
        calls << u"%1 %2 %3 %4 %5 %6"_s.arg(s).arg(port).arg(u, p, d).arg(index);
    });
    // One number and three texts that are not whole numbers, to show how the row's port text
    // becomes the integer TesterCnx receives.
    for (const QString& port : {u"21"_s, u"abc"_s, u"20.5"_s, u" 21.5 "_s}) {
        fillRow(5, {u"ftp.example"_s, port, u"moi"_s, u"pw"_s, u"/pod/"_s}, 0);
        setup->CommandFTPTester[5]->click();
    }
    // "abc" gives 0. Surrounding blanks are ignored, and a half goes to the even neighbour: 20.5
    // becomes 20 while 21.5 becomes 22.
    EXPECT_EQ(calls, (QStringList{
                         u"ftp.example 21 moi pw /pod/ 5"_s, u"ftp.example 0 moi pw /pod/ 5"_s,
                         u"ftp.example 20 moi pw /pod/ 5"_s, u"ftp.example 22 moi pw /pod/ 5"_s}));
    FrmSetupFTPTest* w = FrmSetupFTPTest::instance();
    EXPECT_TRUE(w->isVisible());
    // The window keeps the values of the last click, whose port " 21.5 " arrived as 22.
    EXPECT_EQ(w->editPort->Text(), u"22"_s);
    EXPECT_EQ(w->windowHandle()->transientParent(), setup->windowHandle());
    // The show page's "Serveur..." opens the same window, over the same owner.
    main->CommandEmission_Click(emission::commande::ChoisirServeur);
    EXPECT_EQ(FrmSetupFTPTest::instance(), w);
    EXPECT_EQ(w->windowHandle()->transientParent(), setup->windowHandle());
    // Index -1 stands for the show page, where the row's button had given its own number, 5.
    EXPECT_EQ(w->PvIIndex, -1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FtpRows, TestButtonOnARowWithoutServerConnectsNothing) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    // Port, user and password are those of a running server, so the empty server name is the one
    // thing that can prevent a connection.
    fillRow(1,
            {QString(), QString::number(server.port()), FtpServer::user(), FtpServer::password(),
             u"/"_s},
            1);
    setup->CommandFTPTester[1]->click();
    FrmSetupFTPTest* w = FrmSetupFTPTest::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->editPort->Text(), QString::number(server.port()));
    EXPECT_EQ(w->editUserName->Text(), FtpServer::user());
    EXPECT_EQ(w->cmdConnect->text(), u"Connect"_s);
    // The log would hold a USER line had a login been tried, whatever its outcome.
    EXPECT_FALSE(server.log().contains(u"USER"_s));
    EXPECT_TRUE(boxes.empty());
    // The window's messages: stop icon, OK, the main window's caption.
    w->cmdUp->setEnabled(true);
    // A disabled button ignores click(), which is why it is enabled by hand just above: without a
    // connection the click then reaches the code that shows the message.
    w->cmdUp->click();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].prompt,
              u"Impossible de changer de dossier. Erreur:\r\nPas de connexion au serveur"_s);
    EXPECT_EQ(boxes[0].buttons, mb::vbCritical + mb::vbOKOnly);
    // Without this, two empty titles would pass the comparison that follows.
    EXPECT_FALSE(main->windowTitle().isEmpty());
    EXPECT_EQ(boxes[0].title, main->windowTitle());
}

TEST_F(FtpRows, EmissionCopiesTheRowOntoTheShowPageAsTyping) {
    fillShowPage({u"old"_s, u"1"_s, u"old"_s, u"old"_s, u"/old/"_s});
    main->ComboEmission[emission::combo::Connexion]->setListIndex(0);
    // The empty user and folder must replace the "old" texts, so an empty box is copied like any
    // other. The port "2121x" is not a number and must arrive unchanged, since it is copied as
    // text.
    fillRow(2, {u"ftp.example"_s, u"2121x"_s, QString(), u"pw"_s, QString()}, 1);
    setup->CheckFTPRetry[2]->setValue(0);
    // Cleared after the boxes are filled, so that the flag checked below can come only from the
    // button.
    main->PbBEmissionModifiee = false;
    Lib_Public::PbBSetupModifInternet = false;
    setup->CommandFTPTrfEmission[2]->click();
    EXPECT_EQ(showPage(),
              (QStringList{u"ftp.example"_s, u"2121x"_s, QString(), u"pw"_s, QString()}));
    EXPECT_EQ(main->ComboEmission[emission::combo::Connexion]->ListIndex(), 1);
    EXPECT_TRUE(main->PbBEmissionModifiee);
    // The row was read and not changed, so the options window has nothing new to save; the show
    // does.
    EXPECT_FALSE(Lib_Public::PbBSetupModifInternet);
    EXPECT_TRUE(boxes.empty());

    // A password wider than the show's field is refused whole; the other boxes are written.
    setup->TexteFTPPW[2]->setText(QString(21, u'p'));
    setup->TexteFTPServeur[2]->setText(u"ftp.other"_s);
    setup->CommandFTPTrfEmission[2]->click();
    expectTooLong(20);
    // The 21-character password is not cut to 20: the box keeps "pw" from the first copy. The new
    // server name shows that the refusal does not stop the other boxes.
    EXPECT_EQ(showPage(), (QStringList{u"ftp.other"_s, u"2121x"_s, QString(), u"pw"_s, QString()}));
}

TEST_F(FtpRows, TransfererWritesTheFieldsWhereTheIndexPoints) {
    // The blanks and the "x" after the port must survive: "Transférer" hands over the texts as
    // typed, without trimming or converting them.
    const QStringList typed{u"  "_s, u" 21x"_s, u" moi "_s, u"pw"_s, u"/f/"_s};
    fillRow(3, {u"a"_s, u"21"_s, u"b"_s, u"c"_s, u"/d/"_s}, 1);
    Lib_Public::PbBSetupModifInternet = false;
    FrmSetupFTPTest* w = fields(typed, 3);
    w->editTimeout->setText(u"5"_s);
    w->CommandTransferer->click();
    // A folder the window never listed is not handed over: the row keeps its own, and the user
    // is told so, since the window still shows the other one.
    EXPECT_EQ(row(3), typed.mid(0, 4) + QStringList{u"/d/"_s});
    expectFolderKept(u"/f/"_s, u"/d/"_s);
    EXPECT_TRUE(Lib_Public::PbBSetupModifInternet);
    EXPECT_EQ(setup->ComboFTPCnx[3]->ListIndex(), 1);
    EXPECT_TRUE(w->isVisible());

    const QStringList before{u"s"_s, u"1"_s, u"u"_s, u"p"_s, u"/x/"_s};
    fillShowPage(before);
    main->ComboEmission[emission::combo::Connexion]->setListIndex(1);
    main->PbBEmissionModifiee = false;
    Lib_Public::PbBSetupModifInternet = false;
    w = fields(typed, -1);
    w->CommandTransferer->click();
    EXPECT_EQ(showPage(), typed.mid(0, 4) + QStringList{u"/x/"_s});
    expectFolderKept(u"/f/"_s, u"/x/"_s);
    EXPECT_TRUE(main->PbBEmissionModifiee);
    // The reverse of the row case: with index -1 the show is marked as modified and the options
    // are not.
    EXPECT_FALSE(Lib_Public::PbBSetupModifInternet);
    EXPECT_EQ(main->ComboEmission[emission::combo::Connexion]->ListIndex(), 1);
    EXPECT_TRUE(boxes.empty());

    // Too wide for the show: that box keeps its text, the others take theirs. The folder box
    // shows the show's own folder, so nothing is said of it.
    w->editRemoteFolder->setText(u"/x"_s);
    w->editPassword->setText(QString(21, u'p'));
    w->editServerName->setText(u"ftp.example"_s);
    w->CommandTransferer->click();
    expectTooLong(20);
    EXPECT_EQ(showPage(), (QStringList{u"ftp.example"_s, typed[1], typed[2], u"pw"_s, u"/x/"_s}));

    // Any other index writes nowhere.
    fillShowPage(before);
    fillRow(3, before, 0);
    // -2 is neither a row nor the show page. Both places hold the same texts beforehand, so a
    // write to either would be seen, and the unlisted folder brings no message here.
    w = fields(typed, -2);
    w->CommandTransferer->click();
    EXPECT_EQ(showPage(), before);
    EXPECT_EQ(row(3), before);
    EXPECT_TRUE(boxes.empty());
}

// The uploads write a file's name right after the folder: whatever hands a folder over gives it
// its final "/". The test window hands over only a folder it listed.
TEST_F(FtpRows, TheTestWindowAndTheCopyButtonWriteTheFolderWithItsFinalSlash) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(QDir().mkpath(server.home() + u"/a/b"_s));
    const QStringList account{u"127.0.0.1"_s, QString::number(server.port()), FtpServer::user(),
                              FtpServer::password()};
    // The slash is added when missing and not doubled when present, so "/a/b" and "/a/b/" both
    // give "/a/b/". An empty folder stays empty and does not become "/", which would name another
    // place.
    const struct {
        QString given;
        QString written;
        bool listed; // the test window lists the folder given
    } cases[] = {
        {u"/a/b"_s, u"/a/b/"_s, true}, {u"/a/b/"_s, u"/a/b/"_s, true},
        {u"/"_s, u"/"_s, true},        {u"emissions"_s, u"emissions/"_s, false},
        {QString(), QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        if (c.listed) {
            FrmSetupFTPTest* w = FrmSetupFTPTest::showOver(setup);
            // "/avant/" matches none of the expected folders, so a "Transférer" that wrote nothing
            // would be noticed.
            fillRow(4, account + QStringList{u"/avant/"_s}, 0);
            w->TesterCnx(account[0], server.port(), account[2], account[3], c.given, 4);
            // The folder is handed over only once listed, so the checks below mean nothing unless
            // the window is connected.
            ASSERT_EQ(w->cmdConnect->text(), u"Disconnect"_s);
            w->CommandTransferer->click();
            EXPECT_EQ(setup->TexteFTPDossier[4]->Text(), c.written);
            w->TesterCnx(account[0], server.port(), account[2], account[3], c.given, -1);
            w->CommandTransferer->click();
            EXPECT_EQ(main->TexteEmission[emission::texte::Dossier]->Text(), c.written);
        }
        // Each text differs from the row's, so finding the account on the page proves that the
        // button copied it. No connection is involved, which is why the unlisted cases are tried
        // here as well.
        fillShowPage({u"s"_s, u"1"_s, u"u"_s, u"p"_s, u"/x/"_s});
        fillRow(6, account + QStringList{c.given}, 0);
        setup->CommandFTPTrfEmission[6]->click();
        EXPECT_EQ(showPage(), account + QStringList{c.written});
    }
    EXPECT_TRUE(boxes.empty());
}

// A second "Serveur..." or "..." on a window already connected on the folder: the window ends
// its connection, connects again and walks to the folder; "Transférer" then hands over that
// folder, and never the "/" shown before a listing.
TEST_F(FtpRows, ASecondRequestOnAConnectedWindowKeepsItsFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(QDir().mkpath(server.home() + u"/podcast/matin"_s));
    QFile episode(server.home() + u"/podcast/matin/ep.mp3"_s);
    ASSERT_TRUE(episode.open(QIODevice::WriteOnly));
    episode.write("ID3");
    episode.close();
    const QStringList account{u"127.0.0.1"_s, QString::number(server.port()), FtpServer::user(),
                              FtpServer::password(), u"/podcast/matin/"_s};
    // Both ways into the window go through the same body; a road says how the window is asked for
    // and where the folder must end up.
    const struct {
        const char* name;
        std::function<void()> request;
        std::function<QString()> folder;
    } kRoads[] = {
        {"\"Serveur...\" of the show page",
         [&] { main->CommandEmission_Click(emission::commande::ChoisirServeur); },
         [&] { return main->TexteEmission[emission::texte::Dossier]->Text(); }},
        {"\"...\" of an options row", [&] { setup->CommandFTPTester[2]->click(); },
         [&] { return setup->TexteFTPDossier[2]->Text(); }},
    };
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.name);
        fillShowPage(account);
        fillRow(2, account, 1);
        road.request();
        FrmSetupFTPTest* w = FrmSetupFTPTest::instance();
        ASSERT_EQ(w->cmdConnect->text(), u"Disconnect"_s);
        // The window shows the listed folder without its final slash; the slash comes back when
        // the folder is handed over.
        ASSERT_EQ(w->editRemoteFolder->Text(), u"/podcast/matin"_s);
        // The log keeps growing from one road to the next, so the commands are compared with a
        // count taken before the second request.
        const qsizetype quitsBefore = server.log().count(u"<- QUIT"_s);
        const qsizetype loginsBefore = server.log().count(u"<- USER"_s);

        road.request();
        EXPECT_EQ(w->cmdConnect->text(), u"Disconnect"_s);
        EXPECT_EQ(w->editRemoteFolder->Text(), u"/podcast/matin"_s);
        // One entry after two listings shows that the second replaced the first instead of adding
        // to it.
        ASSERT_EQ(w->listFiles->topLevelItemCount(), 1);
        EXPECT_EQ(w->listFiles->topLevelItem(0)->text(0), u"ep.mp3"_s);
        EXPECT_TRUE(w->cmdUp->isEnabled());
        EXPECT_EQ(server.log().count(u"<- QUIT"_s), quitsBefore + 1) << "the first one ended";
        EXPECT_EQ(server.log().count(u"<- USER"_s), loginsBefore + 1) << "then a new one";
        w->CommandTransferer->click();
        EXPECT_EQ(road.folder(), u"/podcast/matin/"_s);

        // Disconnected, the folder box shows a folder no longer listed: it is not handed over,
        // and a word says so.
        w->cmdConnect->click();
        ASSERT_EQ(w->cmdConnect->text(), u"Connect"_s);
        w->editRemoteFolder->setText(u"/"_s);
        w->CommandTransferer->click();
        EXPECT_EQ(road.folder(), u"/podcast/matin/"_s);
        expectFolderKept(u"/"_s, u"/podcast/matin/"_s);
        w->CommandFermer->click();
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().prompt.toStdString();
}

// A second "Serveur..." or "..." while the first still waits on a server that never answers,
// connecting or listing (logged in, but its passive data never answered): no box, "Dossier
// parent" off whenever the button reads "Connect", and the window ends connected to the second
// server on its folder.
TEST_F(FtpRows, ASecondRequestDuringAConnectOrAListingReachesTheSecondServersFolder) {
    testsupport::SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    FtpServer noListing;
    ASSERT_TRUE(noListing.started());
    // The server's silences before the present case.
    qsizetype silencesBefore = 0;
    // The login is still answered, but the commands that open a passive data connection or ask for
    // a listing are not, so a request gets as far as listing and then hangs.
    noListing.setFaults(
        {{u"silent_on"_s, QJsonArray{u"EPSV"_s, u"PASV"_s, u"LIST"_s, u"MLSD"_s, u"NLST"_s}}});
    FtpServer server;
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(QDir().mkpath(server.home() + u"/podcast/matin"_s));
    QFile episode(server.home() + u"/podcast/matin/ep.mp3"_s);
    ASSERT_TRUE(episode.open(QIODevice::WriteOnly));
    episode.write("ID3");
    episode.close();
    const QStringList working{u"127.0.0.1"_s, QString::number(server.port()), FtpServer::user(),
                              FtpServer::password(), u"/podcast/matin/"_s};
    const struct {
        const char* name;
        QStringList hanging;
        // True once the first request waits on the server.
        std::function<bool()> waiting;
    } kWaits[] = {
        {"connecting",
         {u"127.0.0.1"_s, QString::number(silent.port()), u"u"_s, u"p"_s, u"/ailleurs/"_s},
         [] {
             // isLoaded() is asked first, so that instance() is not called while no window is
             // loaded.
             return FrmSetupFTPTest::isLoaded() &&
                    FrmSetupFTPTest::instance()->cmdConnect->text() == u"Cancel"_s;
         }},
        {"listing",
         {u"127.0.0.1"_s, QString::number(noListing.port()), FtpServer::user(),
          FtpServer::password(), u"/ailleurs/"_s},
         [&] { return noListing.log().count(u"silent to"_s) > silencesBefore; }},
    };
    // Filling is kept apart from asking, so that the same boxes can hold the hanging account for
    // the first request and the working one for the second.
    const struct {
        const char* name;
        std::function<void(const QStringList&)> fill;
        std::function<void()> request;
        std::function<QString()> folder;
    } kRoads[] = {
        {"\"Serveur...\" of the show page", [&](const QStringList& t) { fillShowPage(t); },
         [&] { main->CommandEmission_Click(emission::commande::ChoisirServeur); },
         [&] { return main->TexteEmission[emission::texte::Dossier]->Text(); }},
        {"\"...\" of an options row", [&](const QStringList& t) { fillRow(2, t, 1); },
         [&] { setup->CommandFTPTester[2]->click(); },
         [&] { return setup->TexteFTPDossier[2]->Text(); }},
    };
    for (const auto& wait : kWaits) {
        for (const auto& road : kRoads) {
            SCOPED_TRACE(std::string(road.name) + ", " + wait.name);
            // Starts the case with a new window: a button text left by the previous case would
            // mislead the two timers below.
            FrmSetupFTPTest::unload();
            QCoreApplication::processEvents();
            road.fill(wait.hanging);
            // Must be read before the request. Taken later, it could already include this case's
            // own silence, and the "listing" wait would then not be recognised.
            silencesBefore = noListing.log().count(u"silent to"_s);
            const qsizetype loginsBefore = server.log().count(u"<- USER"_s);
            bool upWhileConnect = false;
            QTimer watch;
            watch.setInterval(5);
            // Looks at both buttons in the same turn of the event loop and remembers a bad pair,
            // since a passing state could no longer be seen at the end.
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (FrmSetupFTPTest::isLoaded() &&
                    FrmSetupFTPTest::instance()->cmdConnect->text() == u"Connect"_s &&
                    FrmSetupFTPTest::instance()->cmdUp->isEnabled()) {
                    upWhileConnect = true;
                }
            });
            watch.start();
            QTimer poll;
            poll.setInterval(10);
            // Fires while the first request is still running its events, and makes the second
            // request from inside it.
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!wait.waiting()) {
                    return;
                }
                // Stopped before the second request, because that request may run events too and
                // the timer would fire again within it.
                poll.stop();
                road.fill(working);
                road.request();
            });
            poll.start();
            QElapsedTimer clock;
            clock.start();
            road.request();
            // Had the first request returned without waiting, the poll would still be active and
            // the case would not have tested an interruption.
            EXPECT_FALSE(poll.isActive()) << "the first request was seen waiting";
            FrmSetupFTPTest* w = FrmSetupFTPTest::instance();
            // The second request may still be working when the first returns, so events are run
            // until both texts are right. After 30 seconds the loop gives up and the checks below
            // report what is wrong.
            while (clock.elapsed() < 30000 &&
                   !(w->cmdConnect->text() == u"Disconnect"_s &&
                     w->editRemoteFolder->Text() == u"/podcast/matin"_s)) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            EXPECT_EQ(w->cmdConnect->text(), u"Disconnect"_s);
            EXPECT_EQ(w->editRemoteFolder->Text(), u"/podcast/matin"_s);
            ASSERT_EQ(w->listFiles->topLevelItemCount(), 1);
            EXPECT_EQ(w->listFiles->topLevelItem(0)->text(0), u"ep.mp3"_s);
            // Exactly one login: the second server is reached, and not reached twice by the two
            // nested requests.
            EXPECT_EQ(server.log().count(u"<- USER"_s), loginsBefore + 1);
            // The first attempt has ended by now: a box about it would have shown.
            QCoreApplication::processEvents();
            EXPECT_TRUE(boxes.empty()) << boxes.front().prompt.toStdString();
            EXPECT_FALSE(upWhileConnect);
            EXPECT_TRUE(w->cmdUp->isEnabled());
            // Puts "/ailleurs/" back in the destination, so that "/podcast/matin/" can come only
            // from the transfer.
            road.fill(wait.hanging);
            w->CommandTransferer->click();
            EXPECT_EQ(road.folder(), u"/podcast/matin/"_s);
            EXPECT_TRUE(boxes.empty());
            w->CommandFermer->click();
        }
    }
}

// A folder typed in the folder box and never opened: "Transférer" leaves the show's folder and
// says so; once Enter has opened it, it goes.
TEST_F(FtpRows, ATypedFolderGoesOnlyOnceOpenedAndAWordSaysWhyBefore) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    // Both folders exist on the server, so the first transfer is refused because the folder was
    // not opened and not because it is missing.
    for (const QString& folder : {u"/podcast/matin"_s, u"/podcast/soir"_s}) {
        ASSERT_TRUE(QDir().mkpath(server.home() + folder));
    }
    fillShowPage({u"127.0.0.1"_s, QString::number(server.port()), FtpServer::user(),
                  FtpServer::password(), u"/podcast/matin/"_s});
    main->CommandEmission_Click(emission::commande::ChoisirServeur);
    FrmSetupFTPTest* w = FrmSetupFTPTest::instance();
    ASSERT_EQ(w->editRemoteFolder->Text(), u"/podcast/matin"_s);
    w->editRemoteFolder->setText(u"/podcast/soir"_s);
    w->CommandTransferer->click();
    expectFolderKept(u"/podcast/soir"_s, u"/podcast/matin/"_s);
    EXPECT_EQ(main->TexteEmission[emission::texte::Dossier]->Text(), u"/podcast/matin/"_s);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    // sendEvent delivers the key at once and does not take ownership of it, so the event can live
    // on the stack and the folder can be checked on the next line.
    QCoreApplication::sendEvent(w->editRemoteFolder, &enter);
    ASSERT_EQ(w->PvSDossierCourant, u"/podcast/soir"_s);
    w->CommandTransferer->click();
    EXPECT_EQ(main->TexteEmission[emission::texte::Dossier]->Text(), u"/podcast/soir/"_s);
    EXPECT_TRUE(boxes.empty()) << boxes.front().prompt.toStdString();
    w->CommandFermer->click();
}

// A new user's road: a connection row typed, tried, corrected in the browser and saved.
TEST_F(FtpRows, ARowTriedBrowsedCorrectedAndSaved) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(QDir().mkpath(server.home() + u"/podcast/journal/2024"_s));
    QFile episode(server.home() + u"/podcast/journal/2024/matin.mp3"_s);
    ASSERT_TRUE(episode.open(QIODevice::WriteOnly));
    episode.write("ID3");
    episode.close();
    setup->show();
    fillRow(0,
            {u"127.0.0.1"_s, QString::number(server.port()), FtpServer::user(),
             FtpServer::password(), u"/podcast/journal/"_s},
            1);
    setup->CommandFTPTester[0]->click();
    FrmSetupFTPTest* w = FrmSetupFTPTest::instance();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), u"Test FTP"_s);
    EXPECT_EQ(w->editRemoteFolder->Text(), u"/podcast/journal"_s);
    ASSERT_EQ(w->listFiles->topLevelItemCount(), 1);
    QTreeWidgetItem* year = w->listFiles->topLevelItem(0);
    EXPECT_EQ(year->text(0), u"2024"_s);
    // The item is selected and the signal emitted by hand, in place of a real double click. The
    // list then shows the content of "2024", so this item is not used again.
    year->setSelected(true);
    emit w->listFiles->itemDoubleClicked(year, 0);
    EXPECT_EQ(w->editRemoteFolder->Text(), u"/podcast/journal/2024"_s);
    ASSERT_EQ(w->listFiles->topLevelItemCount(), 1);

    // The window as the user sees it, connected and listing.
    QCoreApplication::processEvents();
    const QImage shot = w->grab().toImage();
    const QString shotFile = site.root() + u"/ftp_test_window.png"_s;
    ASSERT_TRUE(shot.save(shotFile));
    // Looks at one pixel in four in each direction; a window left unpainted would give a single
    // colour or very few.
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4) {
            colours.insert(shot.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 3U);
    // A grab has the widget's size multiplied by the screen's pixel ratio, so this holds for a
    // ratio of 1.
    EXPECT_EQ(shot.size(), w->size());

    w->CommandTransferer->click();
    EXPECT_EQ(setup->TexteFTPDossier[0]->Text(), u"/podcast/journal/2024/"_s);
    EXPECT_TRUE(Lib_Public::PbBSetupModifInternet);
    setup->CommandSave->click();
    // The transfer raised the flag and the save lowers it again, so nothing is left to save.
    EXPECT_FALSE(Lib_Public::PbBSetupModifInternet);
    const QString file = Lib_Public::NomFichierSettings(u"_Internet"_s, u".Ini"_s);
    // Read from the settings file and not from the box, which shows that the corrected folder
    // reached the disk. Row 0 has its own section, "ServeurFTP_0".
    EXPECT_EQ(Lib_Main::LectureIni(file, u"ServeurFTP_0"_s, u"Dossier"_s, QString()),
              u"/podcast/journal/2024/"_s);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(platform::win::toNativePath(file)).constData(), &st), 0);
    // The mask keeps the set-id and sticky bits along with the permissions, so 0660 means read and
    // write for owner and group and no other bit set.
    EXPECT_EQ(st.st_mode & 07777, 0660u) << "its owner's and the settings folder's group's alone";
    w->CommandFermer->click();
    EXPECT_TRUE(server.log().contains(u"<- QUIT"_s));

    EXPECT_TRUE(boxes.empty());
    // Checked last, so that it covers the lines logged while connecting, listing, transferring and
    // saving.
    for (const QString& line : logged()) {
        EXPECT_FALSE(line.contains(FtpServer::password())) << line.toStdString();
    }
}

} // namespace

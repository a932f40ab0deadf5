/*
 * Drives the main window through its command line, the ways to quit, the end of the session, the
 * start-up and the unload, and judges it by the questions asked, the log lines and the shared
 * flags. The fixture resets process-wide state before each test and puts its own tick source and
 * message box answerer in place, so waits take no real time and no dialog blocks. Tests that need
 * data build the demo site first, then call Form_Initialize before Form_Load on the window from
 * Frm_Main::instance(). Tear-down unloads a window that a test has left open, since the next test
 * shares the same process.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdint>

#include <gtest/gtest.h>

#include "common/hidden_label.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "demo_site_copy.h"
#include "log_capture.h"
#include "look/lib_look.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "platform/win/session_end.h"
#include "records/frm_detail_donnees.h"
#include "records/frm_select_data.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

// The texts of the log lines logged so far, without time and columns.
QStringList logTexts() {
    QStringList texts;
    // The order of the lines is kept: the close-box test compares positions in this list to prove
    // what was logged first.
    for (const QString& line : testsupport::logListLines()) {
        texts << testsupport::logText(line);
    }
    return texts;
}

class FrmMainTest : public testsupport::TestSiteFixture {
protected:
    // The functions set through these guards capture the fixture or locals of a test, so none may
    // still be in place when what it captured is gone.
    testsupport::SeamGuards seams;
    void SetUp() override {
        // Each test has its own world: forget the folders an earlier one made.
        Lib_Main::resetFolderMemory();
        // An earlier start in this process left its files marked open: this one opens its own.
        Lib_Data_BTRieve::PbBBtrFichierOuvert = {};
        Lib_Data_BTRieve::PbIBtrFichierDemande = {};
        // Lines left by an earlier test could satisfy a check that a text is present, or break one
        // that it is absent.
        common::logControls().ListeLog.clear();
        common::logControls().ListeLogTemp.clear();
        Lib_Public::PbBFermetureEnCours = false;
        Lib_Public::PbBFrmSetupCharge = false;
        Lib_Public::PbSDossierLog.clear();
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        Lib_Public::PbSDossierSettings.clear();
        // A tick counter that moves 10 ms at every reading: waits end without real time.
        seams.set(&platform::win::clock::setTickSource, [this] { return m_tick += 10; });
        // The answer is read when the question comes, not when this is set, so a test can change
        // it at any point before the action that asks.
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            questions << r.prompt;
            return answer;
        });
    }

    void TearDown() override {
        // A test that has already unloaded the window skips this. Otherwise the answer becomes Yes
        // before the unload, because the default No would keep the window open if the question is
        // asked.
        if (Frm_Main::isLoaded() && !Frm_Main::instance()->isUnloaded()) {
            answer = mb::vbYes;
            Frm_Main::instance()->Unload(1);
        }
        // Reset after the unload, not before: unloading sets this flag, as the close-box test
        // checks.
        Lib_Public::PbBFermetureEnCours = false;
        Lib_Public::PbBFrmSetupCharge = false;
    }

    // Reads the counter without moving it, unlike the tick source, so measuring a wait adds
    // nothing to the wait. The wider signed type lets differences be compared with the expected
    // delays.
    int64_t ticksNow() const { return m_tick; }

    QStringList questions;
    int32_t answer = mb::vbNo;
    // The counter moves before its value is returned, so the first reading gives 1010.
    uint32_t m_tick = 1000;
};

// Runs every line through the same window and measures each wait as the counter's advance. Case
// does not matter, spaces before the number and letters after it are ignored, and a value that is
// missing, not a number or negative counts as 0.
TEST_F(FrmMainTest, CommandLineWaitsTheGivenMilliseconds) {
    struct Case {
        const char* line;
        int64_t wait;
        // Whether a "WaitDuration" line with the expected wait must be in the log. It must be
        // absent when there is no wait option or when the number overflows.
        bool logged;
    };
    const Case cases[] = {
        {"/Wait=1500", 1500, true},
        {"/wait=1500", 1500, true},
        {"/WAIT=1500 /Veille=True", 1500, true},
        {"/Wait=   2000ms", 2000, true},
        {"/Wait=abc", 0, true},
        {"/Wait=", 0, true},
        {"/Wait=-5", 0, true},
        {"/Veille=True", 0, false},
        {"/Wait=99999999999", 0, false},
    };
    Frm_Main* main = Frm_Main::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this, the "WaitDuration: 0" of "/Wait=-5" would still be there for
        // "/Veille=True", where it must be absent.
        common::logControls().ListeLogTemp.clear();
        const int64_t before = ticksNow();
        main->AnalyseChaineCommand(QString::fromLatin1(c.line));
        const int64_t waited = ticksNow() - before;
        EXPECT_GE(waited, c.wait);
        // The counter moves in steps of 10, so a margin of 60 leaves room for five readings beyond
        // the delay: a wait of 1500 may measure 1500 to 1550.
        EXPECT_LT(waited, c.wait + 60) << "the wait ends at the first reading past the delay";
        const QStringList texts = logTexts();
        EXPECT_TRUE(
            texts.contains(u"CommandTest Line: '"_s + QString::fromLatin1(c.line) + u"'"_s));
        EXPECT_EQ(texts.contains(u"WaitDuration: "_s + QString::number(c.wait)), c.logged);
    }
    // The overflow is an error entry, and no wait.
    const QStringList texts = logTexts();
    // The overflowing line is the last case and the temporary list was cleared just before it, so
    // the lines read here are those of that case.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith(u"Err:6 "_s);
    })) << texts.join(u'\n').toStdString();
}

TEST_F(FrmMainTest, QuitAnsweredNoKeepsTheWindow) {
    Frm_Main* main = Frm_Main::instance();
    answer = mb::vbNo;
    // Each lambda has a type of its own, so they are wrapped in std::function to fit in one list.
    // The questions are cleared on each round, which proves that every route asks exactly once.
    for (const auto& how : {std::function<void()>([&] { main->CommandQuitter_Click(); }),
                            std::function<void()>([&] { main->MnuQuitter_Click(); }),
                            std::function<void()>([&] { main->close(); })}) {
        questions.clear();
        how();
        EXPECT_EQ(questions, QStringList{u"Voulez-vous quitter le programme ?"_s});
        EXPECT_FALSE(main->isUnloaded());
        // A Yes sets this flag, and the unload may follow later, as the long-operation test shows.
        // A No must therefore leave it false, or the window could still close.
        EXPECT_FALSE(Frm_Main::PbBQuitterConfirme);
        EXPECT_FALSE(Lib_Public::PbBFermetureEnCours);
    }
    EXPECT_FALSE(logTexts().contains(u"Application closed by human action (Menu action)"_s));
}

TEST_F(FrmMainTest, EnterInATextFieldAsksToQuit) {
    Frm_Main* main = Frm_Main::instance();
    // The parent owns the field, so it is deleted with the window's widgets and needs no delete
    // here.
    auto* field = new QLineEdit(main->centralWidget());
    answer = mb::vbNo;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the event can live on the stack and the
    // question can be checked at once.
    QApplication::sendEvent(field, &enter);
    EXPECT_EQ(questions, QStringList{u"Voulez-vous quitter le programme ?"_s});
    EXPECT_FALSE(main->isUnloaded());
}

// A title typed on a page, then Enter twice: Enter presses "Quitter", which settles the page's
// changes before the exit question, so an edit is never lost unasked.
struct QuitAfterEdit {
    const char* name;
    int16_t page; // 0 shows, 1 episodes
    // One answer for each question, taken in the order the questions come, over both presses of
    // Enter.
    QList<int32_t> answers;
    bool saveSucceeds;
    // The prompts of both presses together, in order; the comparison is exact, so one question too
    // many also fails.
    QStringList expected;
    bool unloaded;
    // Checked only when the window stays open.
    bool modifiedAfter;
};
const QString kSaveShow = u"Voulez-vous enregistrer les changements sur l'émission ?"_s;
const QString kSaveEpisode = u"Voulez-vous enregistrer les changements sur l'article ?"_s;
const QString kQuit = u"Voulez-vous quitter le programme ?"_s;
// A save asked for by "Quitter" that wrote nothing: the program does not end, and says so.
const QString kQuitCancelled =
    u"Les changements n'ont pas été enregistrés : le programme reste ouvert."_s;

// Gives each case a readable suffix in the test name. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique.
std::string caseName(const ::testing::TestParamInfo<QuitAfterEdit>& c) {
    return c.param.name;
}

class QuitAfterEditTest : public FrmMainTest,
                          public ::testing::WithParamInterface<QuitAfterEdit> {};

TEST_P(QuitAfterEditTest, EnterTwiceAsksAboutTheEditFirst) {
    const QuitAfterEdit& c = GetParam();
    ASSERT_EQ(testsupport::buildDemoSite(), QString());
    Frm_Main* main = Frm_Main::instance();
    main->Form_Initialize();
    main->Form_Load();
    main->show();
    QList<int32_t> answers = c.answers;
    // Holds the local list of answers by reference, so it is valid only while this test body runs.
    seams.set(&platform::win::setMsgBoxAnswerer, [&](const platform::win::MsgBoxRequest& r) {
        questions << r.prompt;
        // Once the list is used up, every further question gets Cancel, which keeps the window
        // open. The case answered No twice relies on it for its third question.
        return answers.isEmpty() ? mb::vbCancel : answers.takeFirst();
    });
    QList<int16_t> saved;
    // Answers the save request and notes which page asked for it. On success it clears that page's
    // modified flag itself, so the window sees the edit as settled; on failure the flag stays set.
    const FrmDetailDonnees::MenuSaveStub::Guard saves([&](int16_t, int16_t idx, const QString&) {
        saved << idx;
        if (c.saveSucceeds) {
            (idx == 0 ? Frm_Main::PbBEmissionModifiee : Frm_Main::PbBArticleModifie) = false;
        }
        return c.saveSucceeds;
    });
    main->SftTabsMain->setCurrentIndex(c.page);
    platform::controls::TextBox* title = c.page == 0 ? main->TexteEmission[emission::texte::Titre]
                                                     : main->TexteArticle[article::texte::Titre];
    const QString before = title->text();
    QTest::keyClicks(title, u" bis"_s);
    // A reference, not a copy: the checks after the Enter keys must see the flag as it is then.
    const bool& modified =
        c.page == 0 ? Frm_Main::PbBEmissionModifiee : Frm_Main::PbBArticleModifie;
    ASSERT_TRUE(modified) << "typing marks the page";
    QTest::keyClick(title, Qt::Key_Return);
    // The first Enter may already have unloaded the window, and the title field belongs to it, so
    // a second key goes out only while the window is open.
    if (!main->isUnloaded()) {
        QTest::keyClick(title, Qt::Key_Return);
    }
    EXPECT_EQ(questions, c.expected);
    // The first answer goes to the save question, since the edit is settled before the exit is
    // asked. Yes must lead to exactly one save for the page, and No or Cancel to none. In the
    // failed case the second save question gets Cancel, so there is still one save.
    const bool yesAsked = c.answers.first() == mb::vbYes;
    EXPECT_EQ(saved, yesAsked ? QList<int16_t>{c.page} : QList<int16_t>{});
    EXPECT_EQ(main->isUnloaded(), c.unloaded);
    if (!c.unloaded) {
        EXPECT_EQ(modified, c.modifiedAfter);
        // Holds after a No as well: that answer clears the modified flag but leaves the typed text
        // in the field.
        EXPECT_EQ(title->text(), before + u" bis"_s) << "the edit is still on the page";
    }
    // The fixture's own answerer again, for the unload of its tear-down.
    seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
        questions << r.prompt;
        return answer;
    });
}

// The values follow the field order of the struct. In the "No" case, the first Enter asks to save
// (No), then to quit (No); the second finds nothing modified and asks only to quit, which gets
// Cancel. In the failed case, the first Enter asks to save (Yes), then reports that the program
// stays open (OK); the second asks to save again and gets Cancel. In the last case the first Enter
// saves and quits, so no second one is sent.
INSTANTIATE_TEST_SUITE_P(Answers, QuitAfterEditTest,
                         ::testing::Values(QuitAfterEdit{"CancelStaysWithTheEdit",
                                                         0,
                                                         {mb::vbCancel, mb::vbCancel},
                                                         true,
                                                         {kSaveShow, kSaveShow},
                                                         false,
                                                         true},
                                           QuitAfterEdit{"NoDropsTheEditThenAsksToQuit",
                                                         0,
                                                         {mb::vbNo, mb::vbNo},
                                                         true,
                                                         {kSaveShow, kQuit, kQuit},
                                                         false,
                                                         false},
                                           QuitAfterEdit{
                                               "FailedSaveStays",
                                               1,
                                               {mb::vbYes, mb::vbOK},
                                               false,
                                               {kSaveEpisode, kQuitCancelled, kSaveEpisode},
                                               false,
                                               true},
                                           QuitAfterEdit{"YesSavesThenQuits",
                                                         1,
                                                         {mb::vbYes, mb::vbYes},
                                                         true,
                                                         {kSaveEpisode, kQuit},
                                                         true,
                                                         false}),
                         caseName);

TEST_F(FrmMainTest, CloseBoxAnsweredYesUnloadsOnceInOrder) {
    Frm_Main* main = Frm_Main::instance();
    // A chosen position for the unload to store. The check at the end reads x() back instead of
    // assuming 123, as the window system may place the window elsewhere. At 123 the stored text is
    // 123 * 15 = 1845.
    main->move(123, 77);
    // Both timers must be running beforehand, or finding them inactive afterwards would prove
    // nothing.
    main->TimerMain->start();
    main->TimerIncidents->start();
    int timerRuns = 0;
    QObject::connect(main->TimerMain, &QTimer::timeout, [&] { ++timerRuns; });
    answer = mb::vbYes;

    const int64_t start = ticksNow();
    main->close();

    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(main->isUnloaded());
    EXPECT_TRUE(Lib_Public::PbBFermetureEnCours);
    EXPECT_FALSE(main->TimerMain->isActive());
    EXPECT_FALSE(main->TimerIncidents->isActive());
    EXPECT_EQ(timerRuns, 0) << "no timer runs once the unload has begun";
    // Counted in the fixture's ticks: at 10 for each reading, more than 500 means that at least 51
    // readings were made.
    EXPECT_GT(ticksNow() - start, 500) << "the half-second pause";

    const QStringList texts = logTexts();
    const qsizetype closed = texts.indexOf(u"Application closed by human action (Menu action)"_s);
    const qsizetype unloadStart = texts.indexOf(u"---------- Form_Unload: Start"_s);
    const qsizetype setupStart = texts.indexOf(u"Unload: FrmSetup: Start"_s);
    // indexOf gives -1 for a missing text, and the line before this one is read next, so anything
    // below 1 must stop the test here.
    ASSERT_GE(closed, 1);
    // The line above the message is a rule of asterisks exactly as long as the message.
    EXPECT_EQ(texts[closed - 1], QString(texts[closed].size(), u'*'));
    EXPECT_GT(unloadStart, closed);
    EXPECT_GT(setupStart, unloadStart);
    EXPECT_EQ(texts.count(u"---------- Form_Unload: Start"_s), 1);

    // The position is stored for the next start.
    const QString positions = Lib_Public::NomFichierSettings(u"_Positions"_s, u".Ini"_s);
    EXPECT_EQ(Lib_Main::LectureIni(positions, u"FrmPos"_s, u"Frm_Main_Left"_s, QString()),
              QString::number(main->x() * 15))
        << texts.join(u'\n').toStdString();
}

TEST_F(FrmMainTest, SessionEndUnloadsWithoutTheQuestion) {
    Frm_Main* main = Frm_Main::instance();
    // Must come before the signal is raised: by default SIGTERM ends the process, and the test run
    // with it.
    auto* sessionEnd = platform::win::SessionEnd::install();
    ASSERT_NE(sessionEnd, nullptr);
    const auto connection = QObject::connect(sessionEnd, &platform::win::SessionEnd::sessionEnding,
                                             main, [main] { main->Unload(2); });
    std::raise(SIGTERM);
    // The unload comes through the event loop, so events are processed until it has happened. The
    // limit of 200 rounds turns a signal that never arrives into a failed check instead of a hang.
    for (int i = 0; i < 200 && !main->isUnloaded(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Without this, a later session end could still call the unload through this test's
    // connection.
    QObject::disconnect(connection);
    EXPECT_TRUE(main->isUnloaded());
    // The fixture's answer is still No here, so the unload cannot have depended on a Yes.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(logTexts().contains(u"---------- Form_Unload: Start"_s));
    EXPECT_FALSE(logTexts().contains(u"Application closed by human action (Menu action)"_s));
}

TEST_F(FrmMainTest, QuitDuringALongOperationWaitsForItsEnd) {
    Frm_Main* main = Frm_Main::instance();
    answer = mb::vbYes;
    // A long operation processes window events; the user quits meanwhile.
    QTimer::singleShot(0, main, [main] { main->Quitter(); });
    // The timer fires inside this call, so Quitter runs while DoEvents is still on the stack. The
    // Yes is only recorded in PbBQuitterConfirme, and the unload is put off.
    Lib_Main::DoEvents();
    EXPECT_TRUE(Frm_Main::PbBQuitterConfirme);
    EXPECT_FALSE(main->isUnloaded()) << "no window is destroyed under running code";
    EXPECT_FALSE(Lib_Public::PbBFermetureEnCours);

    // Events are now processed outside DoEvents, so the postponed unload can run. The short sleep
    // lets real time pass for it, and the limit keeps a missing unload from hanging the test.
    for (int i = 0; i < 100 && !main->isUnloaded(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_TRUE(main->isUnloaded());
    // The recorded Yes is enough: the postponed unload does not ask again.
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(FrmMainTest, IncidentsPageShowsTheLoggedIncidents) {
    // The incident list is shared by the whole process, so entries of earlier tests must go before
    // the count is checked.
    common::logControls().ListeIncidents.Clear();
    Frm_Main* main = Frm_Main::instance();
    Lib_Public::TraceLog(0, -1, -1, u"  :Disque plein"_s, true, false);
    // The window's list follows the shared one without a pass of the event loop, both when an
    // entry is added and when the list is cleared. The count must be certain before item(0) is
    // used, as it is null in an empty list.
    ASSERT_EQ(main->ListeIncidents[0]->count(), 1);
    EXPECT_TRUE(main->ListeIncidents[0]->item(0)->text().endsWith(u":0: : :Disque plein"_s));
    common::logControls().ListeIncidents.Clear();
    EXPECT_EQ(main->ListeIncidents[0]->count(), 0);
}

TEST_F(FrmMainTest, StartsOnTheDemoSite) {
    ASSERT_EQ(testsupport::buildDemoSite(), QString());
    Frm_Main* main = Frm_Main::instance();
    main->Form_Initialize();
    main->Form_Load();

    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
    EXPECT_TRUE(main->windowTitle().startsWith(u"Tarvik: Feedmill - "_s));
    EXPECT_TRUE(main->windowTitle().endsWith(u" - Radio Tarvik Démo"_s));
    EXPECT_TRUE(FrmSetup::isLoaded());
    EXPECT_TRUE(main->TimerMain->isActive()) << "it runs from the load on";
    EXPECT_FALSE(main->TimerVeille->isActive());
    // No style stored: the default look, its skin found in the program folder.
    EXPECT_EQ(Lib_Look::PbLStyleLook, 17);
    EXPECT_EQ(Lib_Look::PbLCadreLook, 1);
    for (const char* file : {"VediA43.bt6", "VediA44.bt6", "VediA45.bt6"}) {
        EXPECT_TRUE(QFileInfo::exists(site.native(u"C:\\TK_Data\\"_s + QLatin1String(file))))
            << file;
    }
    const QStringList texts = logTexts();
    const QStringList steps = {u"Load FrmSetup"_s,
                               u"Data"_s,
                               u"Données"_s,
                               u"InitGeneralSettings"_s,
                               u"Load FrmDetailDonnees"_s,
                               u"Create Object"_s,
                               u"InitGeneralTableurs"_s,
                               u"InitGeneralCategories"_s,
                               u"InitGeneralArtistes"_s,
                               u"Load FrmSelectData"_s};
    // Starts below zero so that a first step logged at 0 ms is accepted.
    int64_t previous = -1;
    for (const QString& step : steps) {
        SCOPED_TRACE(step.toStdString());
        const QString prefix = u"----- Feedmill: Init: "_s + step + u" ----- |"_s;
        // Each search starts from the first line again, so the order of the steps is proved by
        // their times and not by their positions. Equal times are allowed.
        const auto line = std::find_if(texts.begin(), texts.end(),
                                       [&](const QString& t) { return t.startsWith(prefix); });
        ASSERT_NE(line, texts.end());
        // Cuts off the last three characters, so "120 ms" leaves 120. Text that is not a number
        // becomes 0 and fails the next check if an earlier step had a higher time.
        const int64_t elapsed = line->mid(prefix.size()).chopped(3).toLongLong();
        EXPECT_GE(elapsed, previous);
        previous = elapsed;
    }
    EXPECT_TRUE(texts.contains(u"----- Feedmill: Init: Display -----"_s));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith(u"----- Init: Duration: "_s) && t.endsWith(u" ms"_s);
    }));
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith(u"Err:"_s);
    })) << texts.join(u'\n').toStdString();
}

TEST_F(FrmMainTest, StartUpShowsTheFirstShowAndListsTheDemoCategories) {
    ASSERT_EQ(testsupport::buildDemoSite(), QString());
    QStringList shown;
    // In place before the window is created, so that no display made during the start-up is
    // missed.
    const Frm_Main::AfficherDetailDonneesObserver::Guard display(
        [&](int16_t idx, int32_t row, const QString& caller) {
            shown << u"%1 %2 %3"_s.arg(idx).arg(row).arg(caller);
        });
    Frm_Main* main = Frm_Main::instance();
    main->Form_Initialize();
    main->Form_Load();

    ASSERT_GE(main->fpSpreadEmission->rowCount(), 1);
    // The first show, then its first episode: the episode page follows the show through the
    // change of its show code.
    EXPECT_EQ(shown, (QStringList{u"0 1 Frm_Main:fpSpreadEmission_Click"_s,
                                  u"1 1 Frm_Main:AfficherDetailDonnees"_s,
                                  u"1 1 Frm_Main:TexteArticle_Change"_s}));
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
    // Each entry is a code of five characters directly followed by the name. The order counts and
    // is not that of the codes: JIN01 stands before 00003.
    EXPECT_EQ(main->ListeCategorie[0],
              (QStringList{u"00001Chanson française"_s, u"00002Jingles"_s,
                           u"JIN01Jingles de l'antenne"_s, u"00003Émissions"_s}));
    EXPECT_TRUE(main->ListeCategorieInactive[0].isEmpty());
}

// A request that arrives during the start-up is received at once, while the splash is still up
// (its receipt says so); it runs only after the load, from the request runner
// (RequestProgramTest.ADatagramOfTheStartUpIsHandledAfterTheMainWindowsLoad).
TEST_F(FrmMainTest, RequestsOfTheStartUpAreReceivedAtOnce) {
    ASSERT_EQ(testsupport::buildDemoSite(), QString());
    std::vector<std::pair<QString, bool>> runs;
    LabelDataArrivalObserver::Guard observer([&](int16_t index, const QString& caption) {
        // Whether the splash was still up: the load had not reached its end.
        runs.emplace_back(QString::number(index) + u':' + caption, Lib_Public::PbBMsgInitAffiche);
    });
    // A request arrives as soon as the listeners exist, while the start-up goes on.
    bool written = false;
    // An interval of zero fires each time events are processed, which the start-up does while it
    // loads. That is how the requests get in before Form_Load returns.
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The fixture has set PbBFrmSetupCharge to false, so the probe waits until this start-up
        // sets it. The written flag makes it act only once, although the timer keeps firing.
        if (!written && FrmSetup::isLoaded() && Lib_Public::PbBFrmSetupCharge) {
            written = true;
            // Four captions are set but three arrivals are expected: this first one leaves the
            // label empty and gives none. The empty caption between the two requests does count as
            // an arrival.
            FrmSetup::instance()->LabelDataArrivalUDP[0]->setCaption(QString());
            FrmSetup::instance()->LabelDataArrivalUDP[0]->setCaption(u"<POD>"_s);
            FrmSetup::instance()->LabelDataArrivalUDP[0]->setCaption(QString());
            FrmSetup::instance()->LabelDataArrivalUDP[0]->setCaption(
                u"<POD><EmissionId:POD00001>"_s);
            // Checked inside the timer call, with no event processed in between: the arrivals must
            // be reported before setCaption returns.
            EXPECT_EQ(runs.size(), 3U);
        }
    });
    probe.start();
    Frm_Main* main = Frm_Main::instance();
    main->Form_Initialize();
    main->Form_Load();
    probe.stop();
    ASSERT_TRUE(written);
    const std::vector<std::pair<QString, bool>> expected{
        {u"0:<POD>"_s, true}, {u"0:"_s, true}, {u"0:<POD><EmissionId:POD00001>"_s, true}};
    EXPECT_EQ(runs, expected);
}

} // namespace

TEST_F(FrmMainTest, StartUpAndUnloadReachTheOtherSubsystemsEntryPoints) {
    ASSERT_EQ(testsupport::buildDemoSite(), QString());
    QStringList reached;
    // Set before the window is created and kept through the unload, so one list covers the whole
    // life of the window.
    const program::EntryProbeGuard probe([&](const QString& p) { reached << p; });
    Frm_Main* main = Frm_Main::instance();
    main->Form_Initialize();
    main->Form_Load();
    EXPECT_TRUE(FrmDetailDonnees::isLoaded());
    EXPECT_TRUE(FrmSelectData::isLoaded());
    answer = mb::vbYes;
    main->Unload(1);

    // In this order; the entry points may call one another and run more than once.
    const QStringList expected = {
        u"Frm_Main:InitGeneralBalises"_s,           u"FrmDetailDonnees:Form_Load"_s,
        u"FrmDetailDonnees:InitGeneralTableur"_s,   u"FrmDetailDonnees:ChargerDonnees"_s,
        u"Lib_DetailDonnees:InitGeneralArtistes"_s, u"FrmSelectData:Form_Load"_s,
        u"Lib_Public:CloseSoundRessource"_s};
    // Looks for the expected names as a subsequence. With A, B, A, C reached and A, C expected, A
    // is found at 0 and C at 3; what lies between is ignored. A name reached only before the
    // previous match fails.
    qsizetype from = 0;
    for (const QString& entry : expected) {
        const qsizetype at = reached.indexOf(entry, from);
        ASSERT_GE(at, 0) << entry.toStdString() << " not reached in order; reached: "
                         << reached.join(u", "_s).toStdString();
        // Moves past the match, so one recorded call cannot stand for two expected ones.
        from = at + 1;
    }
}

/*
 * Follows an incident from its report to what the user sees: a line in the list, a blinking label
 * and, in standby, another notification-area icon. The CheckIncidents flag links these: the first
 * incident sets it and starts the signals, later ones only add lines while it is set, and choosing
 * the incidents tab clears it. The tests therefore depend on whether an incident comes before or
 * after standby or a tab change.
 */
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "platform/controls/sft_tabs.h"
#include "qt_print.h"
#include "tray_fixture.h"

namespace traytest {
namespace {

namespace mb = platform::win::mb;

using IncidentsTest = TrayTest;

TEST_F(IncidentsTest, TwoIncidentsGiveTwoLinesAndOneStartOfTheBlinking) {
    QSignalSpy clicks(&common::logControls().CheckIncidents, &common::HiddenCheckBox::clicked);
    incident(u"Err: first"_s);
    // Stopped by hand so that a restart would show: if the second incident started the blinking
    // too, the timer would be active again below.
    main->TimerIncidents->stop();
    incident(u"  : Err: second "_s);
    ASSERT_EQ(main->ListeIncidents[0]->count(), 2);
    EXPECT_EQ(clicks.count(), 1);
    // The second incident did not start the blinking again.
    EXPECT_FALSE(main->TimerIncidents->isActive());
    EXPECT_TRUE(main->LabelIncidents->isVisible());
    // Outside standby no notification-area icon is touched.
    EXPECT_TRUE(area->events.isEmpty());
    EXPECT_TRUE(controls::notifyIcons().isEmpty());
}

TEST_F(IncidentsTest, TheTimerBlinksTheLabel) {
    incident(u"Err: blink"_s);
    ASSERT_TRUE(main->TimerIncidents->isActive());
    ASSERT_EQ(main->TimerIncidents->interval(), 500);
    // The label starts visible, so the first tick hides it. The handler is called directly and no
    // events are processed in between, so the real timer cannot add a tick of its own.
    for (const bool visible : {false, true, false}) {
        main->TimerIncidents_Timer();
        EXPECT_EQ(main->LabelIncidents->isVisible(), visible);
    }
    // The running timer does it by itself.
    EXPECT_TRUE(QTest::qWaitFor([this] { return main->LabelIncidents->isVisible(); }, 2000));
    // The direct ticks left the label hidden, so the two waits need one timer tick each, 500 ms
    // apart, well inside their 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main->LabelIncidents->isVisible(); }, 2000));
}

TEST_F(IncidentsTest, PurgeAsksAndEmptiesOnlyOnYes) {
    incident(u"Err: one"_s);
    incident(u"Err: two"_s);
    struct Case {
        int32_t answer;
        int lines;
    };
    // No has to come first: it must leave both lines in place for Yes to remove.
    for (const Case& c : {Case{mb::vbNo, 2}, Case{mb::vbYes, 0}}) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        questions.clear();
        main->CommandIncidentsPurge[0]->click();
        ASSERT_EQ(questions, QStringList{u"Voulez-vous purger le liste des incidents ?"_s});
        EXPECT_EQ(styles.value(0), mb::vbYesNo + mb::vbCritical);
        EXPECT_EQ(titles.value(0), main->windowTitle());
        EXPECT_EQ(main->ListeIncidents[0]->count(), c.lines);
        EXPECT_EQ(common::logControls().ListeIncidents.ListCount(), c.lines);
        // The flag and the blinking stay as they were.
        EXPECT_TRUE(common::logControls().CheckIncidents.value());
        // Purging is not acknowledging: only the lines go.
        EXPECT_TRUE(main->TimerIncidents->isActive());
    }
}

TEST_F(IncidentsTest, AnIncidentOnTheIncidentsTabBlinksUntilTheTabIsChosenAgain) {
    main->SftTabsMain->setCurrentPage(3);
    incident(u"Err: while looking"_s);
    EXPECT_TRUE(main->TimerIncidents->isActive());
    EXPECT_TRUE(main->LabelIncidents->isVisible());
    // Leaving the tab acknowledges nothing; it is the arrival on page 3 that stops the timer,
    // hides the label and clears the flag.
    main->SftTabsMain->setCurrentPage(0);
    EXPECT_TRUE(main->TimerIncidents->isActive());
    main->SftTabsMain->setCurrentPage(3);
    EXPECT_FALSE(main->TimerIncidents->isActive());
    EXPECT_TRUE(main->LabelIncidents->isHidden());
    EXPECT_FALSE(common::logControls().CheckIncidents.value());
}

TEST_F(IncidentsTest, InStandbyTheFirstIncidentMovesTheIconOnceAndWindowsStayHidden) {
    main->CommandMiseEnVeille->click();
    ASSERT_TRUE(Systeme_SysTray::PbBEnVeille);
    ASSERT_EQ(area->events, QStringList{u"Frm_Main|Tarvik: Feedmill"_s});
    incident(u"Err: in standby"_s);
    incident(u"Err: again"_s);
    // The old icon is removed before the new one is added, and the second incident leaves no
    // event, since the flag is already set.
    EXPECT_EQ(area->events, (QStringList{u"Frm_Main|Tarvik: Feedmill"_s, u"-Frm_Main"_s,
                                         u"FrmError|Tarvik: Feedmill (Incidents...)"_s}));
    const controls::NotifyIconData icon = theIcon();
    EXPECT_EQ(icon.window, FrmError::instance());
    EXPECT_EQ(icon.tip, u"Tarvik: Feedmill (Incidents...)"_s);
    EXPECT_EQ(Systeme_SysTray::hookedWindow(), FrmError::instance());
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(FrmError::instance()->isVisible());
    EXPECT_EQ(FrmError::instance()->windowTitle(), u"Erreurs"_s);
    // The list of windows to bring back still names the main window only, although the icon now
    // belongs to FrmError.
    EXPECT_EQ(FrmSysTray::instance()->ListeFrm, QStringList{u"Frm_Main"_s});
    // The icon's menu still opens, and "Afficher" brings the main window back.
    press(controls::kMouseRightDown);
    ASSERT_TRUE(menuShown());
    FrmSysTray::instance()->MnuAfficher->trigger();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(controls::notifyIcons().isEmpty());
    EXPECT_FALSE(Systeme_SysTray::PbBEnVeille);
}

TEST_F(IncidentsTest, StandbyWithUnacknowledgedIncidentsKeepsThePlainTip) {
    // Reported before standby, this incident already sets the flag, so the one reported in standby
    // is not a first one and the icon stays with the main window.
    incident(u"Err: before"_s);
    main->CommandMiseEnVeille->click();
    incident(u"Err: after"_s);
    const controls::NotifyIconData icon = theIcon();
    EXPECT_EQ(icon.window, main);
    EXPECT_EQ(icon.tip, u"Tarvik: Feedmill"_s);
    EXPECT_FALSE(FrmError::isLoaded());
}

} // namespace
} // namespace traytest

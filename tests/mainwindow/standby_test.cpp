/*
 * Drives the main window into standby by its button, its menu item or its timer, and back out
 * through the icon's menu or the unloading of the tray window. After each step the tests read the
 * traces this leaves: which windows are visible, the tray window's ListeFrm, the icon, the two
 * global flags and the start-up entry on disk. Standby has to be reached before press(), which
 * sends the mouse message to the one icon present. ShowOrder and the entry helpers supply what the
 * shared fixture does not record.
 */
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <utility>

#include "log_capture.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/clock.h"
#include "qt_print.h"
#include "tray_fixture.h"

namespace traytest {
namespace {

namespace mb = platform::win::mb;

// Records the order in which windows are shown.
class ShowOrder : public QObject {
public:
    // Object names, one per Show event, so a window shown twice appears twice.
    QStringList shown;
    void watch(QWidget* w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            shown << o->objectName();
        }
        // False lets the event go on to the window; true would swallow it.
        return false;
    }
};

// TrayTest shows the main window before each test and unloads every window used here afterwards,
// so a test may end while still in standby.
class StandbyTest : public TrayTest {
protected:
    static QString entryPath() {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart/Tarvik - Feedmill.desktop"_s;
    }
    // A missing file and an empty one both read as an empty array, so a test that needs the entry
    // to exist must check that it is not empty.
    static QByteArray entry() {
        QFile f(entryPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The options window with the start-up option and its delay.
    void startupOption(bool ticked, const QString& delay) {
        FrmSetup* setup = FrmSetup::instance();
        setup->TexteRebootTemporisation->setText(delay);
        setup->CheckReboot->setValue(ticked ? 1 : 0);
    }
};

TEST_F(StandbyTest, HidesTheVisibleWindowsAndAfficherShowsTheMainWindowFirst) {
    // The options window is shown before the filter is installed, so ShowOrder holds only what
    // leaving standby shows.
    FrmSetup* setup = showSetup();
    ShowOrder order;
    order.watch(main);
    order.watch(setup);
    main->CommandMiseEnVeille->click();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(setup->isVisible());
    // Hidden from the last loaded to the first.
    EXPECT_EQ(FrmSysTray::instance()->ListeFrm, (QStringList{u"FrmSetup"_s, u"Frm_Main"_s}));
    EXPECT_TRUE(Systeme_SysTray::PbBEnVeille);
    EXPECT_TRUE(Lib_Public::PbBHookActif);
    const controls::NotifyIconData icon = theIcon();
    EXPECT_EQ(icon.window, main);
    EXPECT_EQ(icon.tip, u"Tarvik: Feedmill"_s);
    EXPECT_EQ(icon.callbackMessage, 517U);
    EXPECT_FALSE(icon.icon.isNull());
    // The tray window is loaded to own the menu but stays hidden, and is absent from the list
    // above.
    EXPECT_FALSE(FrmSysTray::instance()->isVisible());

    press(controls::kMouseRightDown);
    ASSERT_TRUE(menuShown());
    const QList<QAction*> items = FrmSysTray::instance()->MnuFlottant->actions();
    // Stops here on a wrong count, since the items are indexed below.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), u"Afficher"_s);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), u"A propos..."_s);
    items[0]->trigger();

    // The reverse of ListeFrm: it held FrmSetup then Frm_Main, so the main window returns first
    // and the options window ends on top.
    EXPECT_EQ(order.shown, (QStringList{u"Frm_Main"_s, u"FrmSetup"_s}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(setup->isVisible());
    // Activation arrives through the event loop, so it is polled for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == setup; }, 2000));
    EXPECT_TRUE(FrmSysTray::instance()->ListeFrm.isEmpty());
    EXPECT_TRUE(controls::notifyIcons().isEmpty());
    EXPECT_FALSE(Systeme_SysTray::PbBEnVeille);
    EXPECT_FALSE(Lib_Public::PbBHookActif);
}

TEST_F(StandbyTest, TheMainWindowAloneIsListedAlone) {
    main->Mnu01Veille->trigger();
    EXPECT_EQ(FrmSysTray::instance()->ListeFrm, QStringList{u"Frm_Main"_s});
    EXPECT_FALSE(main->isVisible());
}

TEST_F(StandbyTest, OnlyARightButtonPressOpensTheMenu) {
    main->CommandMiseEnVeille->click();
    // The left-button messages come first, because the menu opened by a right press would still be
    // visible and spoil their check.
    for (const uint32_t mouse : {controls::kMouseLeftDown, controls::kMouseLeftDoubleClick}) {
        press(mouse);
        EXPECT_FALSE(menuShown()) << mouse;
    }
    press(controls::kMouseRightDown);
    EXPECT_TRUE(menuShown());
}

TEST_F(StandbyTest, HookKeepsTheFirstWindowAndUnHookWithoutAHookDoesNothing) {
    QWidget other;
    // The lambda captures nothing, so it converts to a plain function pointer; the unary plus
    // below forces that conversion for the comparison.
    const auto own = [](QWidget*, uint32_t, intptr_t, intptr_t) -> intptr_t { return 7; };
    controls::setWindowProcedure(&other, own);
    Systeme_SysTray::UnHook();
    EXPECT_EQ(controls::windowProcedure(&other), +own);
    EXPECT_FALSE(Lib_Public::PbBHookActif);

    Systeme_SysTray::Hook(main);
    // The second call must change nothing: main stays the hooked window and other keeps its own
    // procedure.
    Systeme_SysTray::Hook(&other);
    EXPECT_EQ(Systeme_SysTray::hookedWindow(), main);
    EXPECT_EQ(controls::windowProcedure(main), &Systeme_SysTray::WindowProc);
    EXPECT_EQ(controls::windowProcedure(&other), +own);
    // Other messages go to the window's own procedure.
    EXPECT_EQ(controls::sendMessage(main, 15, 0, 0), 0);
    Systeme_SysTray::UnHook();
    EXPECT_EQ(controls::windowProcedure(main), &controls::defaultWindowProcedure);
    EXPECT_FALSE(Lib_Public::PbBHookActif);
}

TEST_F(StandbyTest, TheStartupEntryFollowsStandbyWhenTheOptionIsTicked) {
    QList<std::pair<bool, int32_t>> seen;
    // Installed before the option is ticked, so calls made by the ticking would count too; exactly
    // two are expected, with create false and then true.
    mainwindow::StartupShortcutObserver::Guard watch([&](bool create, int32_t delay) {
        seen.append({create, delay});
    });
    startupOption(true, u"500"_s);
    main->CommandMiseEnVeille->click();
    EXPECT_EQ(seen, (QList<std::pair<bool, int32_t>>{{false, 500}, {true, 500}}));
    EXPECT_TRUE(entry().contains("/Veille=True")) << entry().toStdString();
    // The observer received 500, as typed, while the written entry carries 1000.
    EXPECT_TRUE(entry().contains("/Wait=1000"));

    press(controls::kMouseRightDown);
    FrmSysTray::instance()->MnuAfficher->trigger();
    // Checked first, since a missing entry would also pass the next line.
    EXPECT_FALSE(entry().isEmpty());
    EXPECT_FALSE(entry().contains("/Veille"));

    // The menu item does the same.
    main->Mnu01Veille->trigger();
    EXPECT_TRUE(entry().contains("/Veille=True"));
}

TEST_F(StandbyTest, AnUntickedOptionLeavesTheStartupEntryAlone) {
    startupOption(false, u"5000"_s);
    // The autostart folder may not exist yet, and opening a file for writing does not create its
    // folder.
    QDir().mkpath(QFileInfo(entryPath()).absolutePath());
    QFile marker(entryPath());
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("unchanged");
    // Closing flushes the text to disk before entry() reads it through another QFile.
    marker.close();
    main->CommandMiseEnVeille->click();
    press(controls::kMouseRightDown);
    FrmSysTray::instance()->MnuAfficher->trigger();
    EXPECT_EQ(entry(), QByteArray("unchanged"));
}

TEST_F(StandbyTest, AStartInStandbyWaitsForTheWindowAndLeavesTheEntryAlone) {
    startupOption(true, u"5000"_s);
    // Read after the option is ticked, so anything the ticking wrote belongs to the baseline.
    const QByteArray before = entry();
    // SetUp has already shown the window, so it is hidden again to imitate a start.
    main->hide();
    main->PvBVeilleDemandee = true;
    main->TimerVeille->start();
    // Called directly to get one tick at a known moment; with the window hidden the request must
    // stay pending and the timer must keep running.
    main->TimerVeille_Timer();
    EXPECT_FALSE(Systeme_SysTray::PbBEnVeille) << "the window has not been shown yet";
    EXPECT_TRUE(main->TimerVeille->isActive());
    main->show();
    // The wait runs the event loop, so this time the timer itself fires and finds the window
    // visible.
    EXPECT_TRUE(QTest::qWaitFor([] { return Systeme_SysTray::PbBEnVeille; }, 2000));
    EXPECT_FALSE(main->TimerVeille->isActive());
    EXPECT_FALSE(main->PvBVeilleDemandee);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(entry(), before);
}

TEST_F(StandbyTest, UnloadingTheTrayWindowRestoresTheWindowsAndRemovesTheIcon) {
    FrmSetup* setup = showSetup();
    main->CommandMiseEnVeille->click();
    FrmSysTray::unload();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(setup->isVisible());
    EXPECT_TRUE(controls::notifyIcons().isEmpty());
    EXPECT_FALSE(Systeme_SysTray::PbBEnVeille);
}

TEST_F(StandbyTest, TheEndOfTheProgramUnloadsTheTrayWindowInLoadOrder) {
    // Every reading moves the clock on by 50, giving 1050, 1100 and so on, so code that waits on
    // ticks advances without real time passing. Declared before the guard, it outlives the lambda
    // that refers to it.
    uint32_t tick = 1000;
    testsupport::SeamGuard ticks(&platform::win::clock::setTickSource,
                                 [&tick] { return tick += 50; });
    main->CommandMiseEnVeille->click();
    ASSERT_FALSE(main->isVisible());
    const QList<common::LoadedForm> forms = common::loadedForms();
    // Calling front() or back() on an empty list is undefined, so the test stops here if nothing
    // is loaded.
    ASSERT_FALSE(forms.isEmpty());
    EXPECT_EQ(forms.front().name, u"Frm_Main"_s);
    EXPECT_EQ(forms.back().name, u"FrmSysTray"_s);
    main->Unload(1);
    EXPECT_TRUE(controls::notifyIcons().isEmpty());
    EXPECT_FALSE(FrmSysTray::isLoaded());
    EXPECT_FALSE(Frm_Main::isLoaded());
    EXPECT_TRUE(common::loadedForms().isEmpty());
    // The fixture's clearState() does not reset this global, so it is put back here for later
    // tests in the same process.
    Lib_Public::PbBFermetureEnCours = false;
}

TEST_F(StandbyTest, WithoutANotificationAreaNothingIsHidden) {
    // The fixture shares this object with the program, so the change takes effect at once.
    area->present = false;
    FrmSetup* setup = showSetup();
    // What the options window's load logged in this bare site.
    common::logControls().ListeIncidents.Clear();
    main->CommandMiseEnVeille->click();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(setup->isVisible());
    EXPECT_FALSE(Lib_Public::PbBHookActif);
    EXPECT_FALSE(Systeme_SysTray::PbBEnVeille);
    EXPECT_TRUE(controls::notifyIcons().isEmpty());
    const QStringList incidents = common::logControls().ListeIncidents.lines();
    ASSERT_EQ(incidents.size(), 1) << incidents.join(u'\n').toStdString();
    EXPECT_EQ(testsupport::logText(incidents[0]), u"Err: Standby: no notification area"_s);
}

TEST_F(StandbyTest, AWindowThatCannotTakeTheFocusIsLoggedAndTheOthersComeBack) {
    FrmSetup* setup = showSetup();
    main->CommandMiseEnVeille->click();
    // Disabled only once in standby, so the failure falls on the way back, when the main window is
    // given the focus.
    main->setEnabled(false);
    // Starts after standby, so the single line expected below comes from AfficherFeuille alone.
    testsupport::LogCapture log;
    FrmSysTray::instance()->AfficherFeuille();
    main->setEnabled(true);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(setup->isVisible());
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(testsupport::logColumns(-1) +
                                    u"Err: 5: Invalid procedure call or argument |Sub: "
                                    u"Frm_SysTray:AfficherFeuille:"_s))
        << lines[0].toStdString();
    // The error reaches the log but not the incident list, unlike the missing notification area
    // above.
    EXPECT_TRUE(common::logControls().ListeIncidents.lines().isEmpty());
}

} // namespace
} // namespace traytest

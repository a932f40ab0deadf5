// The deferred deletion of the automatic podcast's converted sounds: the test moves the clock and
// calls the main window's TimerDelete tick.
#include "podcast_run.h"

using namespace podcasttest;

namespace {

// Runs the podcast under a settable clock and checks when each converted sound disappears from the
// sound folder. A run leaves its target pending and the timer active. A test then sets the time
// with at(), calls tick(), and compares the files on disk with the deletion lines that this tick
// logged. Several sounds can be pending at once, each with its own due time, and the timer stops
// once the last is gone.
class PodcastDeletion : public PodcastRun {
protected:
    // Offsets count from 05:56:24, not from the previous call: at(100) then at(250) gives
    // 06:00:34, 250 s after the start.
    void at(int seconds) { clock.set(QDate(2026, 12, 13), QTime(5, 56, 24).addSecs(seconds)); }
    void tick() {
        // Emptying the log first lets deletions() report this tick alone; without it, lines from
        // earlier ticks would be counted again.
        testsupport::clearLog();
        page().TimerDelete_Timer();
    }
    QString target(const QString& name) const {
        return sounds() + u"13122026_"_s + name + u".mp3"_s;
    }
    void runNamed(const QString& name) { run(mainCase({{u"Son"_s, u"NomExport"_s, name}})); }
    // The deletion lines of the last tick.
    static QStringList deletions() {
        QStringList lines;
        for (const QString& line : testsupport::logListLines()) {
            const QString l = testsupport::logColumnsAndText(line);
            if (l.contains(u"UDP: Delete file: "_s)) {
                lines << l;
            }
        }
        return lines;
    }
    static QString deletionLine(const QString& path) {
        return testsupport::logColumns(-1) + u"UDP: Delete file: "_s + path;
    }
};

TEST_F(PodcastDeletion, TheSoundGoesAtTheFirstTickAfterFiveMinutes) {
    runNamed(u"A"_s);
    ASSERT_TRUE(exists(target(u"A"_s)));
    ASSERT_TRUE(main->TimerDelete->isActive());
    EXPECT_EQ(main->TimerDelete->interval(), 10000);
    // 299 is the last whole second before the 300 s limit, so the sound must survive all three
    // ticks.
    for (const int seconds : {0, 10, 299}) {
        at(seconds);
        tick();
        EXPECT_TRUE(exists(target(u"A"_s))) << seconds;
        EXPECT_TRUE(deletions().isEmpty()) << seconds;
        EXPECT_TRUE(main->TimerDelete->isActive()) << seconds;
    }
    at(305);
    tick();
    EXPECT_FALSE(exists(target(u"A"_s)));
    EXPECT_EQ(deletions(), QStringList{deletionLine(target(u"A"_s))});
    EXPECT_FALSE(main->TimerDelete->isActive());
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());
}

TEST_F(PodcastDeletion, EachTargetKeepsItsOwnTimeAndTheSameNameMovesIt) {
    runNamed(u"A"_s);
    at(100);
    runNamed(u"B"_s);
    at(200);
    runNamed(u"C"_s);
    at(250);
    // The same name again: its time moves to 300 s after this run.
    runNamed(u"A"_s);
    EXPECT_FALSE(runTexts().join(u'\n').contains(u"Not deleted"_s));

    // A's first due time, 0 + 300. The rerun at 250 moved it to 550, so nothing goes yet; B is due
    // at 400 and C at 500.
    at(300);
    tick();
    EXPECT_TRUE(deletions().isEmpty());
    at(400);
    tick();
    EXPECT_EQ(deletions(), QStringList{deletionLine(target(u"B"_s))});
    EXPECT_TRUE(exists(target(u"A"_s)));
    EXPECT_TRUE(exists(target(u"C"_s)));
    EXPECT_TRUE(main->TimerDelete->isActive());
    at(500);
    tick();
    EXPECT_EQ(deletions(), QStringList{deletionLine(target(u"C"_s))});
    EXPECT_TRUE(exists(target(u"A"_s)));
    at(550);
    tick();
    EXPECT_EQ(deletions(), QStringList{deletionLine(target(u"A"_s))});
    EXPECT_FALSE(exists(target(u"A"_s)));
    EXPECT_FALSE(main->TimerDelete->isActive());
}

TEST_F(PodcastDeletion, ATickDuringARunDeletesNothing) {
    runNamed(u"A"_s);
    // A has been overdue since 300, so only the run in progress can keep it through the tick
    // below.
    at(1000);
    // The tick comes while the second run waits for its converter and its transfers.
    bool ticked = false;
    bool heldByRun = false;
    bool presentDuringRun = false;
    QTimer::singleShot(0, main, [&] {
        ticked = true;
        heldByRun = page().PvDeletions.runInProgress();
        page().TimerDelete_Timer();
        presentDuringRun = exists(target(u"A"_s));
    });
    runNamed(u"B"_s);
    ASSERT_TRUE(ticked);
    EXPECT_TRUE(heldByRun);
    EXPECT_TRUE(presentDuringRun);
    EXPECT_TRUE(main->TimerDelete->isActive());
    // With the run over, the same clock time now removes A, while B, made at 1000, is not due
    // until 1300.
    tick();
    EXPECT_EQ(deletions(), QStringList{deletionLine(target(u"A"_s))});
    EXPECT_TRUE(exists(target(u"B"_s)));
}

TEST_F(PodcastDeletion, TheWindowsUnloadDropsWhatIsPending) {
    runNamed(u"A"_s);
    // Something must be pending here, or the sound surviving the unload would prove nothing.
    ASSERT_FALSE(page().PvDeletions.empty());
    answer = platform::win::mb::vbYes;
    main->Unload(1);
    ASSERT_TRUE(main->isUnloaded());
    at(1000);
    // Deferred deletes are requested by type because processEvents alone, called outside an event
    // loop, does not carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(exists(target(u"A"_s)));
    EXPECT_FALSE(dayFile().contains(u"UDP: Delete file"_s));
}

} // namespace

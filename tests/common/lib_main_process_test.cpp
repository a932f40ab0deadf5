/*
 * Starts real programs, mostly small shell scripts written into the test's folder, and checks how
 * Lib_Main waits for them, opens documents and reports failures. The usual path is startProcess,
 * which gives an id, then AttenteFinProcessusExterne, which returns the exit code and releases the
 * process; the ending signal and last error line must still be readable by that id afterwards.
 * Scripts signal through files, so the results do not depend on exact durations. The rest covers
 * the autostart shortcut, whose text depends on a global standby flag, the shutdown command taken
 * from the environment, and the modifier key flags.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <csignal>

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/lib_main_process.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/shutdown.h"
#include "seam_guard.h"
#include "signal_child.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

class ProcessTest : public testsupport::TestSiteFixture {
protected:
    // Both flags are globals shared by all tests in the program. PbBHookActif decides whether the
    // shortcut gets its standby argument, so a known start value is needed.
    void SetUp() override {
        Lib_Public::PbBModeDeveloppement = false;
        Lib_Public::PbBHookActif = false;
    }
    // The shortcut cases turn this flag on; clearing it here also covers a test that stops early
    // at an ASSERT.
    void TearDown() override { Lib_Public::PbBHookActif = false; }

    // A /bin/sh script in the test's folder.
    QString script(const QString& name, const QByteArray& body) const {
        // The name may contain a subfolder, as in "bin/xdg-open", but that folder must already
        // exist because opening the file does not create it.
        const QString path = site.root() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        // Closing writes out the buffered text and ends write access; Linux refuses to execute a
        // file that is still open for writing.
        f.close();
        // The execute bit matters when a script is started by its own path. Those passed as an
        // argument to /bin/sh would run without it.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // Waits, without asserting any duration, for a file that a detached program writes.
    static QByteArray awaitFile(const QString& path) {
        // The program creates the ".done" file after its real output, so seeing the marker means
        // the output is complete and no half-written text is read. The 30 seconds are just a limit
        // for a program that never finishes; the content is then whatever exists, possibly
        // nothing, and the caller's comparison fails.
        QDeadlineTimer deadline(30000);
        while (!QFileInfo::exists(path + u".done"_s) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ProcessTest, WaitReturnsTheExitCodeWhileATimerRuns) {
    const QString flag = site.root() + u"/go"_s;
    // The script polls for the file named by its first argument and ends with a distinctive code
    // once it appears, so the test decides when the process ends.
    const QString waiter =
        script(u"waiter.sh"_s, "while [ ! -e \"$1\" ]; do sleep 0.01; done\nexit 7\n");
    const int32_t id = platform::win::startProcess(u"/bin/sh"_s, {waiter, flag});
    ASSERT_NE(id, 0);

    // The process ends only once a timer of the program has run during the wait.
    bool fired = false;
    QTimer::singleShot(30, [&] {
        fired = true;
        // Opening for writing creates the empty file; the temporary QFile closes it at once. If
        // the wait below blocked the event loop, this timer would never run and the script would
        // never end.
        QFile(flag).open(QIODevice::WriteOnly);
    });
    // A time-out of 0 sets no limit here: the wait lasts until the process ends.
    EXPECT_EQ(Lib_Main::AttenteFinProcessusExterne(id, 0), 7);
    EXPECT_TRUE(fired);
    // The ended process is released: a second wait cannot reach it.
    EXPECT_EQ(Lib_Main::AttenteFinProcessusExterne(id, 0), 0);
}

TEST_F(ProcessTest, WaitStartedByAHandlerDuringAWaitReadsTheSameCode) {
    const QString flag = site.root() + u"/go"_s;
    const QString waiter =
        script(u"waiter.sh"_s, "while [ ! -e \"$1\" ]; do sleep 0.01; done\nexit 5\n");
    const int32_t id = platform::win::startProcess(u"/bin/sh"_s, {waiter, flag});
    ASSERT_NE(id, 0);
    // No exit code is negative, so -1 would show that the inner wait never took place.
    int32_t inner = -1;
    // This handler runs inside the outer wait below and starts a second wait on the same process.
    // The flag file is created by a further timer, which has to run while both waits are active.
    // One of them sees the end first, yet the other must also return 5 and not the 0 given for a
    // released process.
    QTimer::singleShot(10, [&] {
        QTimer::singleShot(10, [&] { QFile(flag).open(QIODevice::WriteOnly); });
        inner = Lib_Main::AttenteFinProcessusExterne(id, 0);
    });
    EXPECT_EQ(Lib_Main::AttenteFinProcessusExterne(id, 0), 5);
    EXPECT_EQ(inner, 5);
}

TEST_F(ProcessTest, WaitGivesUpAfterTheTimeOut) {
    // The tick counter moves only when the program's timer runs during the wait.
    uint32_t ticks = 5000;
    // The source reads the local counter by reference. Declared after the counter, the guard is
    // destroyed before it.
    const testsupport::SeamGuard tickSeam(&platform::win::clock::setTickSource,
                                          [&] { return ticks; });
    QTimer clockTimer;
    // Each step adds 400, so the counter goes 5400, 5800, 6200 and passes the limit of 5000 + 1000
    // at the third step. A wait that did not run the event loop would see the time stand still and
    // never give up.
    QObject::connect(&clockTimer, &QTimer::timeout, [&] { ticks += 400; });
    clockTimer.start(5);

    const QString flag = site.root() + u"/go"_s;
    const QString waiter =
        script(u"waiter.sh"_s, "while [ ! -e \"$1\" ]; do sleep 0.01; done\nexit 3\n");
    const int32_t id = platform::win::startProcess(u"/bin/sh"_s, {waiter, flag});
    ASSERT_NE(id, 0);
    EXPECT_EQ(Lib_Main::AttenteFinProcessusExterne(id, 1000), Lib_Main::kStillActive);
    EXPECT_GT(ticks, 6000u);

    // Still known after the time-out: once it ends, its own code comes back.
    clockTimer.stop();
    // The flag file lets the script end. With the limit now 0, the stopped counter no longer
    // matters.
    QFile(flag).open(QIODevice::WriteOnly);
    EXPECT_EQ(Lib_Main::AttenteFinProcessusExterne(id, 0), 3);
}

TEST_F(ProcessTest, ProcessThatEndedBeforeTheWaitKeepsItsCode) {
    const int32_t id = platform::win::startProcess(u"/bin/false"_s, {});
    ASSERT_NE(id, 0);
    // Lets the program end without releasing it, so its code is still there for the wait that
    // follows. /bin/false ends with 1.
    platform::win::waitForProcess(id, 30000);
    EXPECT_EQ(Lib_Main::AttenteFinProcessusExterne(id, 0), 1);
}

TEST_F(ProcessTest, UnknownProcessAnswersZeroAtOnce) {
    EXPECT_EQ(Lib_Main::AttenteFinProcessusExterne(-12345, 0), 0);
    // A program that cannot be started gives id 0, which is why the other tests assert a non-zero
    // id before they wait.
    EXPECT_EQ(platform::win::startProcess(site.root() + u"/absent"_s, {}), 0);
}

TEST_F(ProcessTest, LastErrorLineOutlivesTheRelease) {
    // The last line on the error stream is blank and the one before it has blanks around it. The
    // expected text is therefore the last line with content, trimmed.
    const QString noisy =
        script(u"noisy.sh"_s, "echo first >&2\necho '  last words ' >&2\necho >&2\nexit 4\n");
    const int32_t id = platform::win::startProcess(u"/bin/sh"_s, {noisy});
    ASSERT_NE(id, 0);
    EXPECT_EQ(Lib_Main::AttenteFinProcessusExterne(id, 0), 4);
    EXPECT_EQ(platform::win::processExitCode(id), std::nullopt) << "released by the wait";
    EXPECT_EQ(platform::win::lastErrorLine(id), u"last words"_s);

    const int32_t quiet = platform::win::startProcess(u"/bin/true"_s, {});
    ASSERT_NE(quiet, 0);
    EXPECT_EQ(Lib_Main::AttenteFinProcessusExterne(quiet, 0), 0);
    // A program that wrote no errors gives an empty text, not the line left by the noisy one.
    EXPECT_EQ(platform::win::lastErrorLine(quiet), QString());
}

TEST_F(ProcessTest, TheSignalThatEndedAProcessOutlivesTheRelease) {
    struct Case {
        const char* name;
        int signal; // sent to the running child; 0: it ends by itself
        QStringList arguments;
        int32_t code;
        std::optional<int> ending;
        QString named;
    };
    // A process ended by a signal gives code 1, the same as a program that itself exits with 1.
    // The ending signal is what tells the two apart, so "own exit" must have none.
    const Case cases[] = {
        {"killed", SIGKILL, {u"30"_s}, 1, SIGKILL, u"9 (SIGKILL)"_s},
        {"terminated", SIGTERM, {u"30"_s}, 1, SIGTERM, u"15 (SIGTERM)"_s},
        {"user signal", SIGUSR1, {u"30"_s}, 1, SIGUSR1, u"10 (SIGUSR1)"_s},
        {"own exit", 0, {u"-c"_s, u"exit 1"_s}, 1, std::nullopt, {}},
        {"success", 0, {u"-c"_s, u"exit 0"_s}, 0, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The signal cases need a program that is certainly still running, hence a sleep of 30
        // seconds; the others run a shell that exits by itself.
        const int32_t id = platform::win::startProcess(
            c.signal != 0 ? u"/bin/sleep"_s : u"/bin/sh"_s, c.arguments);
        ASSERT_NE(id, 0);
        EXPECT_EQ(platform::win::endingSignal(id), std::nullopt);
        if (c.signal != 0) {
            // Asking for the code of a running process gives 259, the Win32 value for a process
            // that is still active, and does not release it.
            EXPECT_EQ(platform::win::processExitCode(id), 259) << "still running";
            EXPECT_EQ(platform::win::endingSignal(id), std::nullopt) << "while it runs";
            ASSERT_TRUE(testsupport::signalChild(id, c.signal));
        }
        EXPECT_EQ(Lib_Main::AttenteFinProcessusExterne(id, 0), c.code);
        EXPECT_EQ(platform::win::processExitCode(id), std::nullopt) << "released by the wait";
        EXPECT_EQ(platform::win::endingSignal(id), c.ending);
        if (c.ending) {
            EXPECT_EQ(platform::win::signalName(*c.ending), c.named);
        }
    }
    EXPECT_EQ(platform::win::signalName(200), u"200"_s) << "a number without a name";
}

TEST_F(ProcessTest, StopEndsAProcessAndKillsOneThatIgnoresTheRequest) {
    // The exec replaces the shell with sleep, so the request reaches the sleeping program itself
    // and no child is left behind.
    const QString obeys = script(u"obeys.sh"_s, "exec sleep 30\n");
    // An empty trap makes the shell ignore SIGTERM, so it can be ended only by the kill that
    // follows the 300 ms of patience.
    const QString ignores = script(u"ignores.sh"_s, "trap '' TERM\nwhile :; do sleep 0.05; done\n");
    for (const QString& program : {obeys, ignores}) {
        SCOPED_TRACE(program.toStdString());
        const int32_t id = platform::win::startProcess(u"/bin/sh"_s, {program});
        ASSERT_NE(id, 0);
        // Gives the shell the time to set its trap.
        platform::win::waitForProcess(id, 200);
        platform::win::stopProcess(id, 300);
        EXPECT_EQ(platform::win::processExitCode(id), 1) << "ended as a terminated process";
        // Signal 0 sends nothing and just tests whether the process exists. A process that had
        // ended but was not yet collected would still answer 0, so -1 shows that it was collected
        // too.
        EXPECT_EQ(::kill(static_cast<pid_t>(id), 0), -1);
    }
}

TEST_F(ProcessTest, OpenedDocumentNameReachesTheOpenerWhole) {
    // The desktop's opener is found on PATH: a script of ours stands in for it.
    const QString bin = site.root() + u"/bin"_s;
    QDir().mkpath(bin);
    const QString out = site.root() + u"/opened.txt"_s;
    // The script records the number of its arguments and the first of them, then creates the
    // marker that awaitFile looks for.
    const QString opener =
        script(u"bin/xdg-open"_s, "printf '%s\\n' \"$#\" \"$1\" > \"" + out.toUtf8() +
                                      "\"\ntouch \"" + out.toUtf8() + ".done\"\n");
    ASSERT_TRUE(QFileInfo(opener).isExecutable());
    const QByteArray savedPath = qgetenv("PATH");
    // The test's folder goes in front, so its xdg-open is found before an installed one, while the
    // rest of PATH still provides tools such as touch.
    qputenv("PATH", bin.toUtf8() + ':' + savedPath);

    // The blanks, quotes, semicolon and $( ) would be split or interpreted if the name went
    // through a shell. One argument, equal to the native path, proves that it did not.
    const QString name = u"C:\\Épisodes\\Mon \"grand\" épisode; $(rm -rf x) 'n°1'.mp3"_s;
    site.writeFile(name, "ID3");
    const int32_t result = Lib_Main::ExecuterProgrammeExterne(nullptr, u"Open"_s, name, QString(),
                                                              QString(), Lib_Main::SW_SHOWNORMAL);
    // As with the Windows ShellExecute, results above 32 mean success and lower ones are error
    // codes.
    EXPECT_GT(result, 32);
    EXPECT_EQ(QString::fromUtf8(awaitFile(out)), u"1\n"_s + site.native(name) + u"\n"_s);
    // The test's one ASSERT stands before PATH is changed, so a failed check cannot skip this
    // line.
    qputenv("PATH", savedPath);
}

TEST_F(ProcessTest, ProgramFileStartsWithItsParametersAsArguments) {
    const QString out = site.root() + u"/args.txt"_s;
    // The first output line is the working folder, which proves that the folder parameter was
    // applied; each argument follows on its own line.
    script(u"prog.sh"_s, "pwd > \"" + out.toUtf8() + "\"\nprintf '%s\\n' \"$@\" >> \"" +
                             out.toUtf8() + "\"\ntouch \"" + out.toUtf8() + ".done\"\n");
    const QString program = platform::win::fromNativePath(site.root() + u"/prog.sh"_s);
    const QString folder = platform::win::fromNativePath(site.root());
    // Blanks separate and double quotes group, as in the system's command lines; nothing else is
    // interpreted.
    const int32_t result = Lib_Main::ExecuterProgrammeExterne(
        nullptr, u"Open"_s, program, u"-v \"a b;c\" it's $HOME"_s, folder, Lib_Main::SW_SHOWNORMAL);
    EXPECT_GT(result, 32);
    EXPECT_EQ(QString::fromUtf8(awaitFile(out)), site.root() + u"\n-v\na b;c\nit's\n$HOME\n"_s);
}

TEST_F(ProcessTest, ShellErrorCodes) {
    struct Case {
        const char* name;
        QString verb;
        QString file;
        int32_t expected;
    };
    // This file exists, so the code 31 in the last case comes from the verb and not from a missing
    // file.
    site.writeFile(u"C:\\Docs\\a.txt"_s, "x");
    // A missing file gives 2 and a missing folder 3, as in ShellExecute. A name made of blanks
    // counts as a missing file.
    const Case cases[] = {
        {"missing file", u"Open"_s, u"C:\\Docs\\absent.txt"_s, 2},
        {"missing folder", u"Open"_s, u"C:\\Absent\\a.txt"_s, 3},
        {"empty name", u"Open"_s, u"  "_s, 2},
        {"unknown verb", u"Print"_s, u"C:\\Docs\\a.txt"_s, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lib_Main::ExecuterProgrammeExterne(nullptr, c.verb, c.file, QString(), QString(),
                                                     Lib_Main::SW_SHOWNORMAL),
                  c.expected);
    }
}

// Set by the parent test and looked for by the child, so both must use this one name.
constexpr char kShortcutChild[] = "FEEDMILL_SHORTCUT_CHILD";

class ShortcutTest : public ProcessTest {
protected:
    QString shortcutPath() const {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart/Tarvik - Feedmill.desktop"_s;
    }
    // A missing shortcut reads as an empty text, so a comparison with the expected entry fails
    // plainly.
    QString readShortcut() const {
        QFile f(shortcutPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The whole file is compared, so the order of the entries and the final line break count as
    // well.
    static QString expected(const QString& exec, const QString& folder) {
        return u"[Desktop Entry]\nType=Application\nName=Tarvik - Feedmill\n"
               u"Comment=Lancer les Feedmill Tarvik\nExec="_s +
               exec + u"\nPath="_s + folder + u"\nTerminal=false\n"_s;
    }
};

TEST_F(ShortcutTest, WritesTheStartDelayAndStandbyArguments) {
    struct Case {
        int32_t delay;
        bool standby;
        int32_t clamped;
        QString arguments;
    };
    // The delay is held between 1000 and 120000: 500 and 0 become 1000, and 200000 becomes 120000.
    // The limited value goes into the /Wait argument.
    const Case cases[] = {
        {500, false, 1000, u" /Wait=1000"_s},
        {10000, false, 10000, u" /Wait=10000"_s},
        {10000, true, 10000, u" /Wait=10000 /Veille=True"_s},
        {200000, true, 120000, u" /Wait=120000 /Veille=True"_s},
        {0, false, 1000, u" /Wait=1000"_s},
    };
    // The running test binary, although the program folder (C:\Tarvik\) is set.
    ASSERT_FALSE(qEnvironmentVariable("TARVIK_PROGRAM_FOLDER").isEmpty());
    const QString program = QCoreApplication::applicationFilePath();
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    const QString folder = QCoreApplication::applicationDirPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        Lib_Public::PbBHookActif = c.standby;
        // The function writes the limited delay back through this parameter, so it needs a
        // variable of its own and not the constant case.
        int32_t delay = c.delay;
        Lib_Main::CreateShortCutLaunchBroadcasting(true, delay, u"Test:Shortcut"_s);
        EXPECT_EQ(delay, c.clamped);
        // The command is expected without quotes, which holds as long as the test binary's own
        // path has no reserved characters.
        EXPECT_EQ(readShortcut(), expected(program + c.arguments, folder));
    }
}

// Runs only as the child of the test below: makes the shortcut of the program it runs as.
TEST(ShortcutChild, Create) {
    // A plain test without the fixture uses the environment inherited from the parent. The
    // shortcut therefore lands under the parent's XDG_CONFIG_HOME, where the parent reads it.
    if (qEnvironmentVariableIsEmpty(kShortcutChild)) {
        GTEST_SKIP() << "only run as a child process";
    }
    Lib_Public::PbBModeDeveloppement = false;
    int32_t delay = 10000;
    Lib_Main::CreateShortCutLaunchBroadcasting(true, delay, u"Test:Shortcut"_s);
}

TEST_F(ShortcutTest, QuotesAProgramFolderWithReservedCharacters) {
    // The test binary linked into such a folder, then run from there.
    const QString folder = site.root() + u"/Mes Programmes/Tar\"vik$"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + u"/feedmill"_s;
    // A hard link gives the binary a real path in the new folder. A symbolic link would not do,
    // since Linux reports the running program by its resolved path. Where linking fails, for
    // example across file systems, a copy serves instead.
    if (::link(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(),
               QFile::encodeName(program).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kShortcutChild), u"1"_s);
    child.setProcessEnvironment(env);
    // The filter limits the child to the one test that makes the shortcut; without it the child
    // would run the whole suite, this test included.
    child.start(program, {u"--gtest_filter=ShortcutChild.Create"_s});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

    // Inside the quotes " and $ take a backslash; the value then doubles every backslash.
    QString quoted = program;
    // Each quote and dollar sign ends up with two backslashes before it, so the folder Tar"vik$
    // appears in the command as Tar\\"vik\\$. The Path entry keeps the folder as it is.
    quoted.replace(u"\""_s, u"\\\\\""_s).replace(u"$"_s, u"\\\\$"_s);
    EXPECT_EQ(readShortcut(), expected(u"\""_s + quoted + u"\" /Wait=10000"_s, folder));
}

TEST_F(ShortcutTest, RemovesTheShortcutAndClampsTheDelay) {
    int32_t delay = 10000;
    Lib_Main::CreateShortCutLaunchBroadcasting(true, delay, u"Test:Shortcut"_s);
    ASSERT_TRUE(QFileInfo::exists(shortcutPath()));

    int32_t large = 500000;
    Lib_Main::CreateShortCutLaunchBroadcasting(false, large, u"Test:Shortcut"_s);
    EXPECT_FALSE(QFileInfo::exists(shortcutPath()));
    // The delay is limited even when the shortcut is being removed.
    EXPECT_EQ(large, 120000);

    // Removing it again writes nothing to the log.
    common::LogControls& log = common::logControls();
    // Log lines can be in either list, so both are compared before and after.
    const QStringList before = log.ListeLog + log.ListeLogTemp;
    Lib_Main::CreateShortCutLaunchBroadcasting(false, delay, u"Test:Shortcut"_s);
    EXPECT_EQ(log.ListeLog + log.ListeLogTemp, before);
}

TEST(Shutdown, CommandIsSplitOnBlanksWithoutAShell) {
    testsupport::TestSite site;
    struct Case {
        QByteArray value;
        QString program;
        QStringList arguments;
    };
    // An empty or blank value means that no command is configured, shown by an empty program name.
    // Tabs separate like spaces, and the semicolon is handed over as an ordinary argument because
    // no shell reads the line.
    const Case cases[] = {
        {"", QString(), {}},
        {"   ", QString(), {}},
        {"/sbin/shutdown -r now", u"/sbin/shutdown"_s, {u"-r"_s, u"now"_s}},
        {"  systemctl\treboot  ; rm ", u"systemctl"_s, {u"reboot"_s, u";"_s, u"rm"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.constData());
        qputenv("TARVIK_SHUTDOWN_COMMAND", c.value);
        const platform::win::ShutdownCommand command = platform::win::shutdownCommand();
        EXPECT_EQ(command.program, c.program);
        EXPECT_EQ(command.arguments, c.arguments);
    }
}

TEST(Shutdown, WithoutACommandTheRestartIsOnlyLogged) {
    testsupport::TestSite site; // TARVIK_SHUTDOWN_COMMAND is empty here
    common::LogControls& log = common::logControls();
    log.ListeLog << u"pending line"_s;
    Lib_Main::ShutdownWindowsNT(Lib_Main::EWX_REBOOT);
    // The waiting line must have left the list by the time the call returns, even though no
    // restart follows.
    EXPECT_FALSE(log.ListeLog.contains(u"pending line"_s));
    const QStringList lines = log.ListeLog + log.ListeLogTemp;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.contains(u"Shutdown: mode 6: no shutdown command configured"_s);
    })) << lines.join(u'|').toStdString();
}

TEST(TouchesEnfoncees, RecordsShiftCtrlAndAlt) {
    struct Case {
        int16_t mask;
        bool shift, ctrl, alt;
    };
    // Bit 1 is Shift, 2 is Ctrl and 4 is Alt, so 6 means Ctrl with Alt. Going from 7 to 2 also
    // shows that each call clears the flags whose bits are absent.
    const Case cases[] = {{0, false, false, false},
                          {1, true, false, false},
                          {6, false, true, true},
                          {7, true, true, true},
                          {2, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Lib_Main::TouchesEnfoncees(c.mask);
        EXPECT_EQ(Lib_Main::PbBToucheShift, c.shift);
        EXPECT_EQ(Lib_Main::PbBToucheCtrl, c.ctrl);
        EXPECT_EQ(Lib_Main::PbBToucheAlt, c.alt);
    }
}

} // namespace

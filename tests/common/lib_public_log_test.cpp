#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/day_file_seam.h"
#include "common/lib_main_infos_fichier.h"
#include "common/lib_main_systeme.h"
#include "file_size_limit.h"
#include "log_fixture.h"
#include "log_site_process.h"
#include "platform/win/ansi.h"
#include "platform/win/paths.h"
#include "wait_for.h"

using namespace Qt::StringLiterals;
using Lib_Public::TraceLog;
using testsupport::inLockTable;
using testsupport::LogTest;
using testsupport::SiteProcess;

namespace {

constexpr int64_t kDay = 86'400'000;

} // namespace

TEST_F(LogTest, LinePrefixes) {
    struct Case {
        const char* name;
        int16_t c1, c2, c3;
        QString expected;
    };
    const Case cases[] = {
        {"three blank columns", -1, -1, -1, u"14:03:07:042 : : : :Unload: FrmSetup: End"_s},
        {"digits and a letter", 0, 1, 12, u"14:03:07:042 :0:1:C:Unload: FrmSetup: End"_s},
        {"third column Z", 5, 12, 35, u"14:03:07:042 :5:12:Z:Unload: FrmSetup: End"_s},
        {"first column of two digits, A", 12, -1, 10,
         u"14:03:07:042 :12: :A:Unload: FrmSetup: End"_s},
        {"debug form drops the first column", 0, -2, -2,
         u"14:03:07:042 :Debug:Unload: FrmSetup: End"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceLog(c.c1, c.c2, c.c3, u"Unload: FrmSetup: End"_s, false, true);
        EXPECT_EQ(common::logControls().ListeLog.last(), c.expected);
    }
    Lib_Public::TraceLogDebug(u"Lib_Public:TraceLog"_s);
    EXPECT_EQ(common::logControls().ListeLog.last(),
              u"14:03:07:042 :Debug:     Lib_Public:TraceLog"_s);
}

TEST_F(LogTest, DayFileHasHeaderThenLinesInAnsiWithCrLf) {
    uptime = ((3 * 24 + 4) * 60 + 12) * 60'000 + 5'000;
    common::logControls().TexteAdresseIP = u"192.168.1.20"_s;
    Lib_Public::setStationIdentitySource([] { return u"Radio Tarvik Démo"_s; });
    const auto forget = qScopeGuard([] { Lib_Public::setStationIdentitySource({}); });
    TraceLog(-1, -1, -1, u"Émission € 日"_s);
    flush();

    const QString sep = kFiller + QString(43, u'=');
    const QStringList header = {
        sep,
        kFiller + u"System started since 3 D 4 H 12 Min 5 Sec"_s,
        kFiller + u"App.Version: "_s + Lib_Main::VersionApplication(),
        kFiller + u"App.ExeName: "_s,
        kFiller + u"App.ProductName: Feedmill"_s,
        kFiller + u"Computer.Name: "_s + Lib_Main::ComputerName() + u" |192.168.1.20"_s,
        kFiller + u"ActiveTheme: WinClassic"_s,
        kFiller + u"Operating System: "_s + Lib_Main::GetOSDisplayString(),
        kFiller + u"Id Radio: Radio Tarvik Démo"_s,
        sep,
    };
    const QByteArray bytes = dayFile();
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 12); // ten header lines, one log line, nothing after the last LF
    EXPECT_EQ(sep.size(), 63);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lines[i].endsWith('\r'));
        // Lines whose end depends on the machine are compared up to their fixed part.
        EXPECT_TRUE(platform::win::fromAnsi(lines[i].chopped(1)).startsWith(header[i]));
    }
    // The program named is the running test binary, although the program folder is C:\Tarvik\.
    const QString exeName = platform::win::fromAnsi(lines[3].chopped(1)).mid(header[3].size());
    EXPECT_EQ(QFileInfo(platform::win::toNativePath(exeName)).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        << exeName.toStdString();
    EXPECT_EQ(platform::win::fromAnsi(lines[4].chopped(1)), header[4]);
    EXPECT_EQ(lines[10], QByteArray("14:03:07:042 : : : :\xC9mission \x80 ?\r"));
    EXPECT_TRUE(lines[11].isEmpty());
    EXPECT_TRUE(common::logControls().ListeLog.isEmpty());
}

TEST_F(LogTest, UptimeTextOfTheHeader) {
    struct Case {
        int64_t ms;
        QString text;
    };
    const Case cases[] = {
        {((3 * 24 + 4) * 60 + 12) * 60'000LL + 5'000, u"3 D 4 H 12 Min 5 Sec"_s},
        {(2 * 60) * 60'000LL + 59'000, u"2 H 0 Min 59 Sec"_s},
        {7 * 60'000 + 3'000, u"7 Min 3 Sec"_s},
        {62'500, u"1 Min 2 Sec"_s}, // a half second goes to the even second
        {63'500, u"1 Min 4 Sec"_s},
        {0, u"0 Min 0 Sec"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QFile::remove(site.native(kLogFolder + u"20240315.Log"_s));
        common::resetLogState();
        uptime = c.ms;
        flush();
        ASSERT_GE(dayLines().size(), 2);
        EXPECT_EQ(dayLines()[1], kFiller + u"System started since "_s + c.text);
    }
}

TEST_F(LogTest, HeaderOncePerRunAndDayAndAgainAfterMidnight) {
    TraceLog(-1, -1, -1, u"one"_s);
    flush();
    TraceLog(-1, -1, -1, u"two"_s);
    flush();
    EXPECT_EQ(dayLines().size(), 12);
    EXPECT_EQ(loggedLines(),
              QStringList({u"14:03:07:042 : : : :one"_s, u"14:03:07:042 : : : :two"_s}));

    // An empty list with the header written: nothing is opened.
    QFile::remove(site.native(kLogFolder + u"20240315.Log"_s));
    flush();
    EXPECT_FALSE(QFile::exists(site.native(kLogFolder + u"20240315.Log"_s)));

    now = QDateTime(QDate(2024, 3, 16), QTime(0, 0, 1, 5));
    TraceLog(-1, -1, -1, u"three"_s);
    flush();
    const QStringList next = dayLines(u"20240316"_s);
    ASSERT_EQ(next.size(), 11);
    EXPECT_TRUE(next.first().startsWith(kFiller));
    EXPECT_EQ(next.last(), u"00:00:01:005 : : : :three"_s);

    // A second run the same day writes its own header block into the same file.
    common::resetLogState();
    TraceLog(-1, -1, -1, u"four"_s);
    flush();
    EXPECT_EQ(dayLines(u"20240316"_s).size(), 22);
}

TEST_F(LogTest, LinesLoggedBeforeTheOptionsWindowComeFirst) {
    Lib_Public::PbBFrmSetupCharge = false;
    TraceLog(-1, -1, -1, u"early 1"_s);
    TraceLog(-1, -1, -1, u"early 2"_s, true, true);
    EXPECT_TRUE(dayFile().isEmpty()); // nothing is written in this phase
    EXPECT_EQ(common::logControls().ListeLogTemp.size(), 2);

    Lib_Public::PbBFrmSetupCharge = true;
    TraceLog(-1, -1, -1, u"loaded"_s);
    EXPECT_TRUE(common::logControls().ListeLogTemp.isEmpty());
    flush();
    EXPECT_EQ(loggedLines(),
              QStringList({u"14:03:07:042 : : : :early 1"_s, u"14:03:07:042 : : : :early 2"_s,
                           u"14:03:07:042 : : : :loaded"_s}));
}

TEST_F(LogTest, WritesInBatchesOf200) {
    for (int i = 0; i < 199; ++i) {
        TraceLog(-1, -1, -1, u"line %1"_s.arg(i));
    }
    EXPECT_TRUE(dayFile().isEmpty());
    TraceLog(-1, -1, -1, u"line 199"_s);
    EXPECT_EQ(loggedLines().size(), 200);
    EXPECT_TRUE(common::logControls().ListeLog.isEmpty());

    // Without the writing right the list grows past the batch until a later call writes it.
    for (int i = 0; i < 250; ++i) {
        TraceLog(-1, -1, -1, u"quiet %1"_s.arg(i), false, false);
    }
    EXPECT_EQ(common::logControls().ListeLog.size(), 250);
    EXPECT_EQ(loggedLines().size(), 200);
    TraceLog(-1, -1, -1, u"loud"_s);
    EXPECT_EQ(loggedLines().size(), 451);
    EXPECT_EQ(loggedLines().last(), u"14:03:07:042 : : : :loud"_s);
}

TEST_F(LogTest, IncidentIsWrittenAtOnceAndListed) {
    common::LogControls& c = common::logControls();
    int clicks = 0;
    QObject guard; // ends the connection with the test
    QObject::connect(&c.CheckIncidents, &common::HiddenCheckBox::clicked, &guard,
                     [&](bool) { ++clicks; });
    TraceLog(-1, -1, -1, u"plain"_s);
    TraceLog(2, -1, -1, u" : Disk full"_s, true, true);
    EXPECT_EQ(loggedLines(),
              QStringList({u"14:03:07:042 : : : :plain"_s, u"14:03:07:042 :2: : : : Disk full"_s}));
    EXPECT_EQ(c.ListeIncidents.lines(), QStringList({u"14:03:07:042 :2: : :Disk full"_s}));
    EXPECT_TRUE(c.CheckIncidents.value());

    // The click handler runs when the box changes, not again while it stays ticked.
    TraceLog(-1, -1, -1, u"again"_s, true, true);
    EXPECT_EQ(clicks, 1);
    c.CheckIncidents.setValue(false);
    Lib_Public::incidentsMuted[0] = 1;
    TraceLog(-1, -1, -1, u"muted"_s, true, true);
    EXPECT_FALSE(c.CheckIncidents.value());
    EXPECT_EQ(c.ListeIncidents.ListCount(), 3);

    // An incident that may not write stays in the list.
    TraceLog(-1, -1, -1, u"held"_s, true, false);
    EXPECT_EQ(c.ListeLog.size(), 1);
}

TEST_F(LogTest, IncidentsListIsEmptiedPast1000Lines) {
    common::LogControls& c = common::logControls();
    for (int i = 0; i < 1001; ++i) {
        TraceLog(-1, -1, -1, u"incident %1"_s.arg(i), true, false);
    }
    EXPECT_EQ(c.ListeIncidents.ListCount(), 1001);
    TraceLog(-1, -1, -1, u"one more"_s, true, false);
    EXPECT_EQ(c.ListeIncidents.lines(), QStringList({u"14:03:07:042 : : : :one more"_s}));
}

TEST_F(LogTest, RebootAdvicesFollowTheFirstHeaderOfTheRun) {
    struct Case {
        const char* name;
        int64_t days;
        QStringList advices;
    };
    const QString a45 =
        u"14:03:07:042 : : : :Reboot needed because computer started since more 45 days"_s;
    const QString a48 =
        u"14:03:07:042 : : : :Reboot needed because computer started since more 48 days"_s;
    const Case cases[] = {
        {"45 days: none", 45, {}},
        {"47 days: the 45-day advice", 47, {a45}},
        {"49 days: both", 49, {a45, a48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(site.native(kLogFolder + u"20240315.Log"_s));
        resetLog();
        uptime = c.days * kDay + 1000;
        TraceLog(-1, -1, -1, u"first"_s);
        flush();
        QStringList expected{u"14:03:07:042 : : : :first"_s};
        expected += c.advices;
        EXPECT_EQ(loggedLines(), expected);
        EXPECT_EQ(common::logControls().ListeIncidents.lines(), c.advices);

        // Once per run: the next day's header gives no advice again.
        now = now.addDays(1);
        TraceLog(-1, -1, -1, u"next day"_s);
        flush();
        EXPECT_EQ(loggedLines(u"20240316"_s).size(), 1);
        QFile::remove(site.native(kLogFolder + u"20240316.Log"_s));
        now = now.addDays(-1);
    }
}

TEST_F(LogTest, PurgeDeletesDayFilesOlderThan45Days) {
    struct Case {
        QString name;
        bool kept;
    };
    const Case cases[] = {
        {u"20240101.Log"_s, false},
        {u"20231231.LOG"_s, false},
        {u"20240129.Log"_s, false},
        {u"20240130.Log"_s, true}, // exactly 45 days before 15 March 2024
        {u"20240301.Log"_s, true},
        {u"0000notes.Log"_s, true}, // not a date, though it sorts
                                    // before the limit
        {u"2024011.Log"_s, true},
        {u"20240101.txt"_s, true},
    };
    for (const Case& c : cases) {
        site.writeFile(kLogFolder + c.name, "x");
    }
    TraceLog(-1, -1, -1, u"purge"_s);
    flush();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(QFile::exists(site.native(kLogFolder + c.name)), c.kept);
    }
    // Once a day: a file that appears later the same day stays until tomorrow's first write.
    site.writeFile(kLogFolder + u"20240102.Log"_s, "x");
    TraceLog(-1, -1, -1, u"again"_s);
    flush();
    EXPECT_TRUE(QFile::exists(site.native(kLogFolder + u"20240102.Log"_s)));
}

TEST_F(LogTest, FailedWritesKeepTheLinesForTheNextWrite) {
    // A log folder that does not exist yet: every write fails until it is made.
    Lib_Public::PbSDossierLog = u"C:\\Later\\"_s;
    common::LogControls& c = common::logControls();
    TraceLog(-1, -1, -1, u"kept 1"_s);
    TraceLog(-1, -1, -1, u"boom"_s, true, true);

    // One error entry, no loop: the failing write of the entry itself is not reported.
    ASSERT_EQ(c.ListeIncidents.ListCount(), 2);
    EXPECT_TRUE(c.ListeIncidents.lines()[1].contains(
        u"Err:76 (Path not found)  Source:Lib_Public:TraceLogForce:"_s));
    // kept 1 and boom, then the entry's first frame and its text, kept by the entry's own write.
    EXPECT_EQ(common::keptLogLines().size(), 4);

    QDir().mkpath(site.native(u"C:\\Later\\"_s));
    TraceLog(-1, -1, -1, u"works"_s);
    QString date;
    Lib_Public::TraceLogForce(c.ListeLog, date, false);
    EXPECT_EQ(date, u"20240315"_s);
    const QStringList lines = QString::fromLatin1(site.readFile(u"C:\\Later\\20240315.Log"_s))
                                  .split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10 + 2 + 3 + 1); // one header, the lines, the entry, the last line
    EXPECT_EQ(lines[10], u"14:03:07:042 : : : :kept 1"_s);
    EXPECT_EQ(lines[11], u"14:03:07:042 : : : :boom"_s);
    EXPECT_EQ(lines.last(), u"14:03:07:042 : : : :works"_s);
    EXPECT_TRUE(common::keptLogLines().isEmpty());
}

TEST_F(LogTest, KeptLinesAreBoundedAndTheLossIsLogged) {
    Lib_Public::PbSDossierLog = u"C:\\Later\\"_s;
    for (int i = 0; i < common::kMaxKeptLogLines + 500; ++i) {
        TraceLog(-1, -1, -1, u"line %1"_s.arg(i));
    }
    EXPECT_EQ(common::keptLogLines().size(), common::kMaxKeptLogLines);

    QDir().mkpath(site.native(u"C:\\Later\\"_s));
    flush();
    const QStringList lines = QString::fromLatin1(site.readFile(u"C:\\Later\\20240315.Log"_s))
                                  .split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 11);
    const QString loss = lines[10];
    EXPECT_TRUE(loss.startsWith(u"14:03:07:042 : : : :Log: "_s));
    EXPECT_TRUE(loss.endsWith(u" lines lost: the day file could not be written"_s));
    // Each line logged, the three of the one error entry included, is written or counted lost.
    const qsizetype written = lines.size() - 11;
    EXPECT_EQ(written + loss.section(u' ', 5, 5).toInt(), common::kMaxKeptLogLines + 500 + 3);
    EXPECT_GE(loss.section(u' ', 5, 5).toInt(), 300);
    // The newest lines survive, in order.
    EXPECT_EQ(lines.last(), u"14:03:07:042 : : : :line 10499"_s);
}

TEST_F(LogTest, BadTextsNeitherCrashNorLose) {
    const QString big(100 * 1024, u'x');
    const QString foreign = u"Сводка 日本 \U0001F600 œ"_s;
    TraceLog(-1, -1, -1, big);
    TraceLog(-1, -1, -1, foreign, true, true);
    const QList<QByteArray> lines = dayFile().split('\n');
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[10].size(), 20 + big.size() + 1);
    EXPECT_EQ(lines[11], QByteArray("14:03:07:042 : : : :?????? ?? ? \x9C\r"));
}

TEST_F(LogTest, FramedEntry) {
    Lib_Public::TraceLogEncadre(1, -1, -1, u"Hello"_s, u"*"_s, false);
    EXPECT_EQ(common::logControls().ListeLog,
              QStringList({u"14:03:07:042 :1: : :*****"_s, u"14:03:07:042 :1: : :Hello"_s,
                           u"14:03:07:042 :1: : :*****"_s}));
    EXPECT_EQ(common::logControls().ListeIncidents.ListCount(), 0);
}

TEST_F(LogTest, LogFolderThatIsAFileKeepsTheLines) {
    site.writeFile(u"C:\\Blocked"_s, "not a folder");
    Lib_Public::PbSDossierLog = u"C:\\Blocked\\"_s;
    TraceLog(-1, -1, -1, u"held back"_s);
    flush();
    ASSERT_EQ(common::logControls().ListeIncidents.ListCount(), 1);
    EXPECT_TRUE(common::logControls().ListeIncidents.lines()[0].contains(u"Err:76"_s));
    EXPECT_TRUE(common::keptLogLines().contains(u"14:03:07:042 : : : :held back"_s));
    EXPECT_EQ(site.readFile(u"C:\\Blocked"_s), QByteArray("not a folder"));
}

// On a full disk the day file keeps whole lines only, the lines wait in memory, and the failure
// is said once, on the standard error and in the incidents, until the file can be written again.
TEST_F(LogTest, AFullDiskKeepsTheDayFileWholeAndSaysWhyOnce) {
    constexpr rlim_t kLimit = 64 * 1024;
    TraceLog(-1, -1, -1, u"first"_s);
    flush();
    // Whole lines up to a little under the limit: the next batch cannot fit.
    QByteArray filled = dayFile();
    for (int i = 0; filled.size() + 40 < static_cast<qsizetype>(kLimit) - 30; ++i) {
        filled +=
            "14:03:07:042 : : : :pad " + QByteArray::number(i).rightJustified(6, '0') + "\r\n";
    }
    site.writeFile(kLogFolder + u"20240315.Log"_s, filled);
    const QString other = u"C:\\Freed\\"_s;
    QDir().mkpath(site.native(other));
    const QString errors = site.root() + u"/stderr.txt"_s;
    const std::optional<QByteArray> incidents =
        testsupport::inChildWithFileSizeLimit(kLimit, [&]() -> QByteArray {
            const int fd = ::open(QFile::encodeName(errors).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) {
                return "no standard error";
            }
            TraceLog(-1, -1, -1, u"a line that does not fit "_s + QString(60, u'x'));
            flush();
            TraceLog(-1, -1, -1, u"an incident"_s, true, true);
            flush();
            // Written elsewhere, then back to the full file: a new failure is said again.
            Lib_Public::PbSDossierLog = other;
            flush();
            Lib_Public::PbSDossierLog = kLogFolder;
            TraceLog(-1, -1, -1, u"later, and too long as well "_s + QString(60, u'x'));
            flush();
            return common::logControls().ListeIncidents.lines().join(u'\n').toUtf8();
        });
    ASSERT_TRUE(incidents.has_value());
    EXPECT_EQ(dayFile(), filled) << "the full day file got a cut line";

    const QStringList written = QString::fromLatin1(site.readFile(other + u"20240315.Log"_s))
                                    .split(u"\r\n"_s, Qt::SkipEmptyParts);
    EXPECT_TRUE(
        written.contains(u"14:03:07:042 : : : :a line that does not fit "_s + QString(60, u'x')));
    EXPECT_TRUE(written.contains(u"14:03:07:042 : : : :an incident"_s));

    QFile stderrFile(errors);
    ASSERT_TRUE(stderrFile.open(QIODevice::ReadOnly));
    const QStringList said =
        QString::fromLocal8Bit(stderrFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QString notice =
        u"Log: the day file "_s + site.native(kLogFolder + u"20240315.Log"_s) +
        u" cannot be written (File too large); its lines are kept until it can be"_s;
    EXPECT_EQ(said, (QStringList{notice, notice}));
    const QStringList entries = QString::fromUtf8(*incidents).split(u'\n');
    const auto reports = std::count_if(entries.begin(), entries.end(), [](const QString& e) {
        return e.contains(u"Err:61 (Disk full)  Source:Lib_Public:TraceLogForce:"_s);
    });
    EXPECT_EQ(reports, 2) << incidents->constData();
}

// Two processes of the site append to one day file; one of them cannot write (past a file-size
// limit, on a full disk) and cuts its failed write back. The other appends its lines exactly
// while the failing one stands between reading the file's size and cutting back: none of them
// may be cut, torn or doubled.
TEST_F(LogTest, AFailedWriteOfOneProcessNeverCutsAnothersLines) {
    constexpr rlim_t kLimit = 64 * 1024;
    constexpr int kOtherLines = 60;
    constexpr int kFailingLines = 120;
    const auto otherLine = [](int run, int i) {
        return u"14:03:07:042 : : : :other run %1 line %2 "_s.arg(run).arg(i, 3, 10, QChar(u'0')) +
               QString(40, u'o');
    };
    struct Case {
        const char* name;
        bool fullDisk;
    };
    const Case cases[] = {{"file-size limit", false}, {"full disk", true}};
    const QString folder = site.native(kLogFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::function<void()> unmount = [] {};
        if (c.fullDisk) {
            ASSERT_EQ(::mount("feedmill-test", QFile::encodeName(folder).constData(), "tmpfs", 0,
                              "size=1m"),
                      0)
                << "a full file system needs a tmpfs, which root mounts: " << std::strerror(errno);
            unmount = [&folder] { ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH); };
        }
        const auto unmounted = qScopeGuard([&] { unmount(); });
        const QString filler = folder + u"/remplissage"_s;
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE(run);
            // Whole lines; past the limit's reach, a little under it.
            QByteArray before;
            for (int i = 0; before.size() < (c.fullDisk ? 1000 : qsizetype(kLimit) - 130); ++i) {
                before += "14:03:07:042 : : : :before " +
                          QByteArray::number(i).rightJustified(6, '0') + "\r\n";
            }
            site.writeFile(kLogFolder + u"20240315.Log"_s, before);

            // The other process logs its lines when told, and writes what it kept when told.
            SiteProcess other([&](int fd) {
                for (char command = SiteProcess::hear(fd); command != 'q';
                     command = SiteProcess::hear(fd)) {
                    if (command == 'w') {
                        for (int i = 0; i < kOtherLines; ++i) {
                            TraceLog(-1, -1, -1, otherLine(run, i).mid(20));
                        }
                    } else if (command != 'f') {
                        ::_exit(4);
                    }
                    flush();
                    SiteProcess::say(fd, command);
                }
            });
            ASSERT_TRUE(other.started());
            // The failing process stops once it has read the file's size, until told to write.
            SiteProcess failing(
                [&](int fd) {
                    bool first = true;
                    const common::DayFileMeasuredObserver::Guard measured([&](const QString&) {
                        if (std::exchange(first, false)) {
                            SiteProcess::say(fd, 'm');
                            static_cast<void>(SiteProcess::hear(fd));
                        }
                    });
                    for (int i = 0; i < kFailingLines; ++i) {
                        TraceLog(-1, -1, -1, u"failing line %1 "_s.arg(i) + QString(60, u'f'));
                    }
                    flush();
                    SiteProcess::say(fd, 'd');
                },
                c.fullDisk ? 0 : kLimit);
            ASSERT_TRUE(failing.started());
            ASSERT_EQ(failing.next(), 'm');

            // The other's lines, now: they are written, or wait for the failing one's lock.
            other.send('w');
            ASSERT_TRUE(testsupport::waitFor(
                [&] { return other.said() || inLockTable(other.pid(), true); }, 60000));
            if (c.fullDisk) {
                QFile fill(filler);
                ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
                const QByteArray block(4096, 'x');
                while (fill.write(block) == block.size() && fill.flush()) {
                }
            }
            failing.send('g');
            EXPECT_EQ(failing.next(), 'd');
            EXPECT_TRUE(failing.endedWell());
            if (c.fullDisk) {
                ASSERT_TRUE(QFile::remove(filler));
            }
            EXPECT_EQ(other.next(), 'w');
            // Lines the other kept, had it met the full disk, go now.
            other.send('f');
            EXPECT_EQ(other.next(), 'f');
            other.send('q');
            EXPECT_TRUE(other.endedWell());

            const QByteArray file = dayFile();
            EXPECT_TRUE(file.startsWith(before));
            EXPECT_TRUE(file.endsWith("\r\n"));
            const QStringList lines = dayLines();
            for (int i = 0; i < kOtherLines; ++i) {
                EXPECT_EQ(lines.count(otherLine(run, i)), 1) << i;
            }
            // Every line whole: none torn, none run into another.
            for (const QString& line : lines) {
                const bool known =
                    line.startsWith(u"==:"_s) || (line.startsWith(u"14:03:07:042 :"_s) &&
                                                  line.indexOf(u"14:03:07:042"_s, 1) < 0);
                EXPECT_TRUE(known) << line.toStdString();
                if (line.contains(u"other run"_s)) {
                    EXPECT_TRUE(line.size() == otherLine(run, 0).size() &&
                                line.contains(u"other run %1 "_s.arg(run)))
                        << line.toStdString();
                }
            }
            ASSERT_TRUE(QFile::remove(site.native(kLogFolder + u"20240315.Log"_s)));
        }
    }
}

// Another process holds the day file's lock for long (stopped, held in a debugger, a tool that
// locks the file): each write of this one waits a bounded time, then keeps its lines, without
// an error. Once the lock is let go, the next write takes it and writes them: every line is in
// the file once and whole, this process's and the holder's.
TEST_F(LogTest, ADayFileLockedByAnotherProcessHoldsUpNoWrite) {
    constexpr int kWrites = 5;
    constexpr int kHoldMs = 20000;
    const QByteArray path = QFile::encodeName(site.native(kLogFolder + u"20240315.Log"_s));
    const auto ownLine = [](int i) { return u"own line %1 "_s.arg(i) + QString(30, u'w'); };
    const QString holderLine = u"14:03:07:042 : : : :the holder's line"_s;
    // Holds the lock until told, or for 20 s; on 'w' appends a line of its own under it.
    SiteProcess holder([&](int fd) {
        const int file = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (file < 0 || ::flock(file, LOCK_EX) != 0) {
            ::_exit(3);
        }
        SiteProcess::say(fd, 'h');
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kHoldMs) <= 0) {
                break;
            }
            const char command = SiteProcess::hear(fd);
            if (command != 'w') {
                break;
            }
            const QByteArray line = holderLine.toLatin1() + "\r\n";
            if (::write(file, line.constData(), static_cast<size_t>(line.size())) != line.size()) {
                ::_exit(4);
            }
            SiteProcess::say(fd, 'w');
        }
        ::flock(file, LOCK_UN);
        SiteProcess::say(fd, 'r');
        static_cast<void>(SiteProcess::hear(fd));
    });
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.next(), 'h');

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kWrites; ++i) {
        TraceLog(-1, -1, -1, ownLine(i));
        flush();
    }
    holder.send('w');
    EXPECT_EQ(holder.next(), 'w') << "the holder still holds the lock: no write waited for it";
    TraceLog(-1, -1, -1, ownLine(kWrites));
    flush();
    const qint64 lockedMs = timer.elapsed();
    EXPECT_EQ(dayLines(), QStringList{holderLine}) << "nothing written past the holder's lock";
    EXPECT_EQ(common::keptLogLines().size(), kWrites + 1);
    EXPECT_EQ(common::logControls().ListeIncidents.ListCount(), 0) << "no error to report";

    holder.send('g');
    EXPECT_EQ(holder.next(), 'r');
    // Once let go, the next write takes the lock again.
    bool locked = false;
    {
        const common::DayFileMeasuredObserver::Guard measured([&](const QString&) {
            locked = inLockTable(::getpid(), false, QFile::decodeName(path));
        });
        TraceLog(-1, -1, -1, ownLine(kWrites + 1));
        flush();
    }
    EXPECT_TRUE(locked) << "written without the lock once it was free";
    holder.send('q');
    EXPECT_TRUE(holder.endedWell());

    const QStringList lines = dayLines();
    EXPECT_EQ(lines.count(holderLine), 1);
    for (int i = 0; i <= kWrites + 1; ++i) {
        EXPECT_EQ(lines.count(u"14:03:07:042 : : : :"_s + ownLine(i)), 1) << i;
    }
    EXPECT_TRUE(common::keptLogLines().isEmpty());
    EXPECT_EQ(lines.count(kFiller + u"App.Version: "_s + Lib_Main::VersionApplication()), 1);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(kFiller) || line.startsWith(u"14:03:07:042 : : : :"_s))
            << line.toStdString();
    }
    EXPECT_LT(lockedMs, kHoldMs) << "the writes while the lock was held";
}

// The program run as a real process: SIGTERM at any moment of its life, several instances at
// once, and the log lines that must not be lost at its end.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "child_protocol.h"
#include "common/lib_main_ini.h"
#include "demo_site_copy.h"
#include "mainwindow/frm_main.h"
#include "platform/win/ansi.h"
#include "program.h"
#include "program_child.h"
#include "program_process.h"
#include "signal_child.h"
#include "test_site.h"
#include "wait_for.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kProgramChildMode[] = "FEEDMILL_PROGRAM_CHILD";
constexpr auto kProgramLogFolder = u"C:\\AudioLog\\Histo_TK7_Feedmill\\";

// One run of the program in a child process, on the site that the environment names.
class ProgramRun {
public:
    // The program itself, or this test binary's child that runs the program and asks to quit.
    // `childMode` runs the child instead: "ask-quit", or "convert" (FEEDMILL_CONVERT_SOURCE to
    // FEEDMILL_CONVERT_TARGET, Windows paths, once the program has started).
    explicit ProgramRun(const QStringList& arguments = {}, bool askQuit = false,
                        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                        const QString& childMode = {}) {
        env.insert(u"TARVIK_AUDIO_NULL_ONLY"_s, u"1"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const QString mode = askQuit ? u"ask-quit"_s : childMode;
        if (!mode.isEmpty()) {
            env.insert(QString::fromLatin1(kProgramChildMode), mode);
        }
        m_process.setProcessEnvironment(env);
        if (!mode.isEmpty()) {
            m_process.start(QCoreApplication::applicationFilePath(),
                            {u"--gtest_filter=ProgramChild.Run"_s});
        } else {
            m_process.start(QStringLiteral(FEEDMILL_PROGRAM), arguments);
        }
        m_started.start();
        EXPECT_TRUE(m_process.waitForStarted());
    }
    ~ProgramRun() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    qint64 pid() const { return m_process.processId(); }
    // Waits until the program has its own SIGTERM handler (its start installs it): a signal sent
    // before would end it by the default action, however loaded the machine is.
    bool waitForTermHandler(int timeoutMs = 60000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs && m_process.state() == QProcess::Running) {
            QFile status(u"/proc/%1/status"_s.arg(pid()));
            if (!status.open(QIODevice::ReadOnly)) {
                return false;
            }
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("SigCgt:")) {
                    bool ok = false;
                    const qulonglong caught = line.mid(7).trimmed().toULongLong(&ok, 16);
                    if (ok && (caught & (1ULL << (SIGTERM - 1))) != 0) {
                        return true;
                    }
                }
            }
            QThread::msleep(20);
        }
        return false;
    }
    qint64 sinceStart() const { return m_started.elapsed(); }
    QByteArray next() { return testsupport::nextProtocolLine(m_process); }
    // Waits until the program rests in its event loop: its start is over, or a box waits for an
    // answer. Resting, its main thread waits in the loop's poll, and its own timers still cost it
    // a little, more under a sanitizer and on a busy machine; over a second or more it has used
    // at most a tenth of the time. A start at work uses far more, even with only its share of a
    // busy processor, and a start that waits for another instance's files sleeps between its
    // tries, outside the poll.
    bool waitUntilIdle(int timeoutMs = 60000) {
        constexpr qint64 kWindowMs = 1200;
        constexpr qint64 kRestShare = 10;
        static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
        QElapsedTimer timer;
        timer.start();
        struct Sample {
            qint64 wallMs;
            qint64 cpuMs;
            bool inPoll;
        };
        std::vector<Sample> samples;
        while (timer.elapsed() < timeoutMs && m_process.state() == QProcess::Running) {
            QFile stat(u"/proc/%1/stat"_s.arg(pid()));
            QFile call(u"/proc/%1/syscall"_s.arg(pid()));
            if (!stat.open(QIODevice::ReadOnly) || !call.open(QIODevice::ReadOnly)) {
                return false;
            }
            const QList<QByteArray> fields = stat.readAll().split(' ');
            // utime and stime, after the command name (which holds no blank here).
            const qint64 ticks = fields.value(13).toLongLong() + fields.value(14).toLongLong();
            // The main thread's system call, when it waits in one.
            const QByteArray number = call.readAll().split(' ').value(0).trimmed();
            const Sample now{timer.elapsed(), ticks * 1000 / ticksPerSecond,
                             number == QByteArray::number(SYS_poll) ||
                                 number == QByteArray::number(SYS_ppoll)};
            samples.push_back(now);
            // The newest look at least a window old is where the window starts.
            const auto older = std::find_if(samples.rbegin(), samples.rend(), [&](const Sample& x) {
                return now.wallMs - x.wallMs >= kWindowMs;
            });
            if (older != samples.rend() &&
                (now.cpuMs - older->cpuMs) * kRestShare <= now.wallMs - older->wallMs &&
                std::all_of(samples.rbegin(), older + 1,
                            [](const Sample& x) { return x.inPoll; })) {
                return true;
            }
            QThread::msleep(200);
        }
        return false;
    }
    struct End {
        QProcess::ExitStatus status;
        int code;
        qint64 ms;
        QByteArray err;
    };
    End terminate(int signalNumber = SIGTERM) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(testsupport::signalChild(pid(), signalNumber));
        return finish(timer);
    }
    // Waits long enough for a loaded machine's orderly end, and shorter than the minute a
    // program that ignored the signal would go on.
    End finish(QElapsedTimer timer = {}) {
        if (!timer.isValid()) {
            timer.start();
        }
        EXPECT_TRUE(m_process.waitForFinished(45000));
        return {.status = m_process.exitStatus(),
                .code = m_process.exitCode(),
                .ms = timer.elapsed(),
                .err = m_process.readAllStandardError()};
    }

private:
    QProcess m_process;
    QElapsedTimer m_started;
};

// An environment whose drive map and home lie under `root` (a copy of a site).
QProcessEnvironment environmentOf(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TARVIK_ROOT"_s, root + u"/drives"_s);
    env.insert(u"HOME"_s, root + u"/home"_s);
    env.insert(u"XDG_DATA_HOME"_s, root + u"/home/.local/share"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, root + u"/home/.config"_s);
    env.insert(u"XDG_CACHE_HOME"_s, root + u"/home/.cache"_s);
    return env;
}

// Edits a text file of a site in place (Windows-1252 bytes).
void editFile(const QString& path, const std::function<void(QByteArray&)>& edit) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QByteArray bytes = file.readAll();
    file.close();
    edit(bytes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each run works on its own copy of the demo site.
class SessionEndTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        QString error;
        m_pristine = testsupport::pristineDemoSite(&error);
        ASSERT_FALSE(m_pristine.isEmpty()) << error.toStdString();
    }

    // A fresh copy of the demo site, named after `name`.
    QString freshSite(const QString& name) const {
        const QString root = site.root() + u"/run-"_s + name;
        QDir(root).removeRecursively();
        EXPECT_EQ(testsupport::copyFolder(m_pristine, root), QString());
        QDir().mkpath(root + u"/home"_s);
        return root;
    }
    static QString native(const QString& root, const QString& drivePath) {
        return root + u"/drives/c/"_s + QString(drivePath).mid(3).replace(u'\\', u'/');
    }
    // Every day file of the log folder, as text.
    static QString dayFiles(const QString& root) {
        QString text;
        const QDir dir(native(root, QString::fromUtf16(kProgramLogFolder)));
        for (const QString& name : dir.entryList({u"*.Log"_s}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                text += platform::win::fromAnsi(file.readAll());
            }
        }
        return text;
    }
    // Renames a section of the base's file descriptions, so that its description is missing.
    static void hideDescription(const QString& root, const QByteArray& section) {
        editFile(native(root, u"C:\\Tarvik\\Config\\ZB_BTR.ini"_s), [&](QByteArray& bytes) {
            ASSERT_TRUE(bytes.contains("[" + section + "]"));
            bytes.replace("[" + section + "]", "[Cachee_" + section + "]");
        });
    }
    // What a plain start up to its rest and its end by SIGTERM cost on this machine now. A
    // session end during the start may first load what the start had not loaded yet (the
    // options window), so it costs at most both; a loaded or sanitized build costs several
    // times a quiet one's.
    qint64 plainStartAndEnd() const {
        const QString root = freshSite(u"plain"_s);
        ProgramRun run({}, false, environmentOf(root));
        EXPECT_TRUE(run.waitUntilIdle()) << "a plain start comes to rest";
        const qint64 started = run.sinceStart();
        const ProgramRun::End end = run.terminate();
        EXPECT_EQ(end.code, 0) << "a plain start ends on SIGTERM";
        return started + end.ms;
    }
    // A session end grants 5 s more than what the same program's own work costs here.
    static void expectOrderlyEnd(const ProgramRun::End& end, const QString& log, qint64 plainCost) {
        EXPECT_EQ(end.status, QProcess::NormalExit) << "signal " << end.code;
        EXPECT_EQ(end.code, 0) << end.err.constData();
        EXPECT_LT(end.ms, plainCost + testsupport::kSessionEndExtraMs)
            << "a plain start and end cost " << plainCost << " ms";
        EXPECT_FALSE(end.err.contains("Sanitizer")) << end.err.constData();
        EXPECT_EQ(log.count(u"---------- Form_Unload: Start"_s), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(u"Unload: FrmSetup: Start"_s));
    }

    QString m_pristine;
};

} // namespace

// Runs only as the child of a test: the program, and its quit question once it has started.
TEST(ProgramChild, Run) {
    if (qgetenv(kProgramChildMode).isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    testsupport::runProgramActingOnceShown([] {
        if (qgetenv(kProgramChildMode) == "convert") {
            // Said from inside the conversion's wait, once the converter runs.
            QTimer::singleShot(300, [] { testsupport::sayToParent("converting"); });
            bool wait = true;
            const bool converted = Frm_Main::instance()->ConvertSon(
                0, u"ogg"_s, 44100, 128, qEnvironmentVariable("FEEDMILL_CONVERT_SOURCE"),
                qEnvironmentVariable("FEEDMILL_CONVERT_TARGET"), wait);
            testsupport::sayToParent(converted ? "converted" : "not converted");
            return;
        }
        if (qgetenv(kProgramChildMode) == "standby") {
            // An incident, which writes the day file at once: there is no notification area.
            Frm_Main::instance()->MiseEnVeilleForcee();
            testsupport::sayToParent("standby");
            return;
        }
        testsupport::sayToParent("caption " + Frm_Main::instance()->windowTitle().toUtf8());
        // Said from inside the question's own loop: the box is open by then.
        QTimer::singleShot(200, [] { testsupport::sayToParent("asking"); });
        Frm_Main::instance()->Quitter();
    });
}

// Each box of the start: SIGTERM closes it without an answer, the start stops, the orderly
// unload runs once the running code has returned, and the program ends with 0.
TEST_F(SessionEndTest, SigtermWhileAStartUpBoxIsOpenEndsInOrder) {
    struct Case {
        const char* name;
        std::function<void(const QString& root)> prepare;
        QString logged; // what the day file also holds
    };
    const Case cases[] = {
        {"status-12-report",
         [](const QString& root) { QFile::remove(native(root, u"C:\\TK_Data\\VediA21.bt6"_s)); },
         u"Err:12: The MicroKernel cannot find the specified file"_s},
        {"description-box", [](const QString& root) { hideDescription(root, "FIC_Vedi020"); },
         u"----- Feedmill: Init: Données -----"_s},
        {"description-of-file-0", [](const QString& root) { hideDescription(root, "FIC_Vedi000"); },
         u"----- Feedmill: Init: Données -----"_s},
        {"base-chooser",
         [](const QString& root) {
             editFile(native(root, u"C:\\Tarvik\\Settings\\TK7_Config.ini"_s),
                      [](QByteArray& bytes) {
                          ASSERT_TRUE(bytes.contains("NbBase=1"));
                          bytes.replace("NbBase=1", "NbBase=3");
                          bytes += "\r\n[Base_02]\r\nDossier_Config_Global=C:\\Tarvik\\Config\\"
                                   "\r\n[Base_03]\r\nDossier_Config_Global=C:\\Tarvik\\Config\\"
                                   "\r\n";
                      });
         },
         u"NbMaxBasesUtilisees: 3"_s},
    };
    const qint64 plainCost = plainStartAndEnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = freshSite(QString::fromLatin1(c.name));
        c.prepare(root);
        ProgramRun run({}, false, environmentOf(root));
        ASSERT_TRUE(run.waitUntilIdle()) << "the box is open";
        const ProgramRun::End end = run.terminate();
        const QString log = dayFiles(root);
        expectOrderlyEnd(end, log, plainCost);
        EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        EXPECT_FALSE(log.contains(u"----- Init: Duration: "_s)) << "the start stopped";
    }
}

TEST_F(SessionEndTest, SigtermDuringTheCommandLineWaitEndsInOrder) {
    const qint64 plainCost = plainStartAndEnd();
    const QString root = freshSite(u"wait"_s);
    // A wait far longer than a busy machine's start up to it: the signal comes inside it, and
    // a wait that ignored it would outlast the end's time-out by far.
    ProgramRun run({u"/Wait=60000"_s}, false, environmentOf(root));
    ASSERT_TRUE(run.waitForTermHandler());
    // The rest of the start up to the wait takes a fraction of this (the log, in memory until
    // the options window sets its folder, cannot show when the wait began).
    QThread::msleep(3000);
    const ProgramRun::End end = run.terminate();
    const QString log = dayFiles(root);
    expectOrderlyEnd(end, log, plainCost);
    EXPECT_TRUE(log.contains(u"WaitDuration: 60000"_s));
    // The start goes on only to the options window's load, which sets the log folder.
    EXPECT_FALSE(log.contains(u"----- Feedmill: Init: Données"_s)) << "the start stopped";
}

// After the start, the quit question is open: SIGTERM closes it, and the program ends as a
// session end does. The log's header names the station as the caption does.
TEST_F(SessionEndTest, SigtermWhileTheQuitQuestionIsOpenEndsInOrder) {
    const qint64 plainCost = plainStartAndEnd();
    const QString root = freshSite(u"quit"_s);
    ProgramRun run({}, true, environmentOf(root));
    const QByteArray caption = run.next();
    ASSERT_TRUE(caption.startsWith("caption ")) << caption.constData();
    ASSERT_EQ(run.next(), "asking");
    const ProgramRun::End end = run.terminate();
    const QString log = dayFiles(root);
    expectOrderlyEnd(end, log, plainCost);
    EXPECT_FALSE(log.contains(u"Application closed by human action (Menu action)"_s));

    const QString title = QString::fromUtf8(caption.mid(8));
    const QString header = u"==:==:==:====:=:=:=:Id Radio: "_s;
    const qsizetype at = log.indexOf(header);
    ASSERT_GE(at, 0);
    const QString identity = log.mid(at + header.size()).section(u'\r', 0, 0);
    EXPECT_FALSE(identity.isEmpty());
    EXPECT_TRUE(title.endsWith(u" - "_s + identity))
        << title.toStdString() << " / " << identity.toStdString();
}

// SIGTERM at any moment of a start: no crash, and once the first line is logged, an orderly
// end with code 0. Runs go five at a time, each on its own copy of the site.
TEST_F(SessionEndTest, SigtermAtRandomMomentsOfTheStart) {
    constexpr int kTrials = 100;
    constexpr int kAtOnce = 5;
    for (int first = 0; first < kTrials; first += kAtOnce) {
        std::vector<QString> roots;
        std::vector<std::unique_ptr<ProgramRun>> runs;
        std::vector<int> delays;
        for (int i = first; i < first + kAtOnce; ++i) {
            roots.push_back(freshSite(QString::number(i % (2 * kAtOnce))));
            delays.push_back(static_cast<int>(QRandomGenerator::global()->bounded(200)));
        }
        for (int i = 0; i < kAtOnce; ++i) {
            runs.push_back(
                std::make_unique<ProgramRun>(QStringList{}, false, environmentOf(roots[i])));
        }
        for (int i = 0; i < kAtOnce; ++i) {
            const qint64 wait =
                delays[static_cast<size_t>(i)] - runs[static_cast<size_t>(i)]->sinceStart();
            if (wait > 0) {
                QThread::msleep(static_cast<unsigned long>(wait));
            }
            EXPECT_TRUE(testsupport::signalChild(runs[static_cast<size_t>(i)]->pid(), SIGTERM))
                << "trial " << first + i;
        }
        for (int i = 0; i < kAtOnce; ++i) {
            SCOPED_TRACE(u"trial %1, SIGTERM after %2 ms"_s.arg(first + i)
                             .arg(delays[static_cast<size_t>(i)])
                             .toStdString());
            const ProgramRun::End end = runs[static_cast<size_t>(i)]->finish();
            const QString log = dayFiles(roots[static_cast<size_t>(i)]);
            EXPECT_FALSE(end.err.contains("Sanitizer")) << end.err.constData();
            if (end.status == QProcess::CrashExit) {
                // Only before the program caught the signal, so before it logged anything.
                EXPECT_EQ(end.code, SIGTERM);
                EXPECT_TRUE(log.isEmpty()) << log.toStdString();
                continue;
            }
            EXPECT_EQ(end.code, 0) << end.err.constData();
            if (!log.isEmpty()) {
                EXPECT_EQ(log.count(u"---------- Form_Unload: Start"_s), 1) << log.toStdString();
            }
        }
    }
}

// Three instances started together on a fresh site: each finds, creates or waits for the files
// the others make, and none shows an error box.
TEST_F(SessionEndTest, ThreeInstancesStartTogetherWithoutAnError) {
    const QString root = freshSite(u"three"_s);
    // The demo site carries the podcast files: without them the three instances create them.
    for (const char* file : {"VediA43.bt6", "VediA44.bt6", "VediA45.bt6"}) {
        const QString path = native(root, u"C:\\TK_Data\\"_s + QLatin1String(file));
        ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
    }
    std::vector<std::unique_ptr<ProgramRun>> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(std::make_unique<ProgramRun>(QStringList{}, false, environmentOf(root)));
    }
    for (auto& run : runs) {
        ASSERT_TRUE(run->waitUntilIdle());
    }
    for (auto& run : runs) {
        const ProgramRun::End end = run->terminate();
        EXPECT_EQ(end.code, 0) << end.err.constData();
    }
    const QString log = dayFiles(root);
    EXPECT_EQ(log.count(u"----- Init: Duration: "_s), 3) << log.toStdString();
    for (const QString& line : log.split(u"\r\n"_s)) {
        EXPECT_FALSE(line.contains(u"Err:"_s)) << line.toStdString();
    }
}

// A day file that cannot be written: the lines kept for the next write reach the standard
// error at the end.
TEST_F(SessionEndTest, LinesThatNeverReachedTheDayFileGoToStandardError) {
    const QString root = freshSite(u"unwritable"_s);
    const QString dayFile = native(root, QString::fromUtf16(kProgramLogFolder)) +
                            QDate::currentDate().toString(u"yyyyMMdd"_s) + u".Log"_s;
    ASSERT_TRUE(QDir().mkpath(dayFile)) << "a folder in the day file's place";
    ProgramRun run({}, false, environmentOf(root));
    ASSERT_TRUE(run.waitUntilIdle());
    const ProgramRun::End end = run.terminate();
    EXPECT_EQ(end.code, 0);
    const QString err = QString::fromLocal8Bit(end.err);
    for (const QString& line : {u"FrmMain: Init General: Start"_s, u"----- Init: Duration: "_s,
                                u"---------- Form_Unload: Start"_s}) {
        EXPECT_TRUE(err.contains(line)) << line.toStdString() << "\n" << err.toStdString();
    }
}

// A session end in the middle of a long conversion: the program stops the converter and the
// ffmpeg it started, leaves no temporary file and the old target as it was, and ends in order
// within seconds instead of waiting for the conversion.
TEST_F(SessionEndTest, SigtermDuringAConversionStopsItAndEndsInOrder) {
    const qint64 plainCost = plainStartAndEnd();
    const QString root = freshSite(u"convert"_s);
    const QString source = u"C:\\Sons\\Longue.wav"_s;
    const QString target = u"C:\\Sons\\Sortie\\Longue.ogg"_s;
    ASSERT_TRUE(QDir().mkpath(native(root, u"C:\\Sons\\Sortie\\"_s)));
    // An hour of sound: the conversion runs far longer than the test.
    QProcess make;
    make.start(u"ffmpeg"_s,
               {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                u"sine=f=440:r=44100:d=3600"_s, u"-ac"_s, u"2"_s, native(root, source)});
    ASSERT_TRUE(make.waitForFinished(300000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().constData();
    const QByteArray old = "the target as it was before";
    {
        QFile file(native(root, target));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    QProcessEnvironment env = environmentOf(root);
    env.insert(u"FEEDMILL_CONVERT_SOURCE"_s, source);
    env.insert(u"FEEDMILL_CONVERT_TARGET"_s, target);
    ProgramRun run({}, false, env, u"convert"_s);
    ASSERT_EQ(run.next(), "converting");
    const QDir out(native(root, u"C:\\Sons\\Sortie\\"_s));
    const auto temporaries = [&out] {
        return out.entryList({u".*.part"_s}, QDir::Files | QDir::Hidden);
    };
    for (int i = 0; i < 300 && temporaries().isEmpty(); ++i) {
        QThread::msleep(100);
    }
    ASSERT_FALSE(temporaries().isEmpty()) << "the converter writes under its temporary name";

    const ProgramRun::End end = run.terminate();
    EXPECT_EQ(end.status, QProcess::NormalExit) << "signal " << end.code;
    EXPECT_EQ(end.code, 0) << end.err.constData();
    EXPECT_LT(end.ms, plainCost + testsupport::kSessionEndExtraMs);
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
    QFile file(native(root, target));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    QProcess pgrep;
    pgrep.start(u"pgrep"_s, {u"-f"_s, native(root, source)});
    ASSERT_TRUE(pgrep.waitForFinished());
    EXPECT_EQ(pgrep.exitCode(), 1)
        << "still running: " << pgrep.readAllStandardOutput().constData();
    const QString log = dayFiles(root);
    EXPECT_EQ(log.count(u"---------- Form_Unload: Start"_s), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(u"Err: Convert: Session end, converter stopped: "_s + target))
        << log.toStdString();
}

// The session end's rule on its own, whatever a plain end costs this machine: a program at rest
// ends on SIGTERM with 0 within 5 s. The fastest of three ends is what the program itself takes.
TEST_F(SessionEndTest, AProgramAtRestEndsOnSigtermWithinFiveSeconds) {
    constexpr int kRuns = 3;
    std::vector<qint64> ends;
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        const QString root = freshSite(u"rest-%1"_s.arg(i));
        ProgramRun run({}, false, environmentOf(root));
        ASSERT_TRUE(run.waitUntilIdle()) << "the start comes to rest";
        const ProgramRun::End end = run.terminate();
        EXPECT_EQ(end.status, QProcess::NormalExit) << "signal " << end.code;
        EXPECT_EQ(end.code, 0) << end.err.constData();
        const QString log = dayFiles(root);
        EXPECT_EQ(log.count(u"---------- Form_Unload: Start"_s), 1) << log.toStdString();
        ends.push_back(end.ms);
    }
    QStringList all;
    for (const qint64 ms : ends) {
        all << QString::number(ms);
    }
    EXPECT_LT(*std::min_element(ends.begin(), ends.end()), testsupport::kSessionEndLimitMs)
        << "ends of " << all.join(u", "_s).toStdString() << " ms";
}

namespace {

// Whether another process holds the lock of the file at `path`.
bool lockedByAnother(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

// Another process holds the day file's lock (a stopped instance, a tool that locks the file)
// while the program starts and, once shown, goes to standby, which logs an incident and so
// writes the day file (there is no notification area here). Neither is held up: the standby ends
// and the program rests while the lock is still held, which lasts until the program rests,
// however long its start takes. Once the lock is let go, every line the program logged reaches
// the file at its next write, once and whole.
TEST_F(SessionEndTest, ADayFileLockedByAnotherProcessHoldsUpNoStartAndCostsNoLine) {
    const QString root = freshSite(u"locked-log"_s);
    const QString folder = native(root, QString::fromUtf16(kProgramLogFolder));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Today's file and the next day's, should the start cross midnight.
    const QDate today = QDate::currentDate();
    const QString first = folder + today.toString(u"yyyyMMdd"_s) + u".Log"_s;
    const QString next = folder + today.addDays(1).toString(u"yyyyMMdd"_s) + u".Log"_s;
    // The locks last until the holder's input ends: the test lets them go.
    QProcess holder;
    holder.start(u"flock"_s, {u"-x"_s, first, u"flock"_s, u"-x"_s, next, u"cat"_s});
    ASSERT_TRUE(holder.waitForStarted()) << "flock, of util-linux, holds the lock";
    ASSERT_TRUE(testsupport::waitFor([&] { return lockedByAnother(next); }, 30000));
    ASSERT_TRUE(lockedByAnother(first));

    ProgramRun run({}, false, environmentOf(root), u"standby"_s);
    ASSERT_EQ(run.next(), "standby");
    ASSERT_TRUE(run.waitUntilIdle()) << "the program comes to rest while the lock is held";
    EXPECT_TRUE(lockedByAnother(first));
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(30000));
    ASSERT_FALSE(lockedByAnother(first));
    const ProgramRun::End end = run.terminate();
    EXPECT_EQ(end.code, 0) << end.err.constData();

    const QString log = dayFiles(root);
    const QStringList lines = log.split(u"\r\n"_s, Qt::SkipEmptyParts);
    for (const QString& once :
         {u"App.Version: "_s, u"Err: Standby: no notification area"_s, u"----- Init: Duration: "_s,
          u"---------- Form_Unload: Start"_s, u"Unload: FrmSetup: End"_s}) {
        EXPECT_EQ(log.count(once), 1) << once.toStdString() << "\n" << log.toStdString();
    }
    // Whole lines, and none twice but the frames around an entry, which repeat by design.
    static const QRegularExpression logged(u"^\\d\\d:\\d\\d:\\d\\d:\\d{3} :"_s);
    static const QRegularExpression frame(
        u"^\\d\\d:\\d\\d:\\d\\d:\\d{3} :[^:]*:[^:]*:[^:]*:(.)\\1*$"_s);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(u"==:==:==:====:=:=:=:"_s) || logged.match(line).hasMatch())
            << line.toStdString();
        if (logged.match(line).hasMatch() && !frame.match(line).hasMatch()) {
            EXPECT_EQ(lines.count(line), 1) << line.toStdString();
        }
    }
    EXPECT_FALSE(end.err.contains("Standby")) << "no line was left for the standard error";
}

// Another process holds the day file's lock (stopped, held in a debugger, a tool that locks the
// file): the lines kept meanwhile reach the file of their own day once it is let go, without
// waiting for another line, and a program killed or ended under the lock leaves a word for the
// next start. The holder and the programs that end are real processes.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/day_file_seam.h"
#include "common/program_end.h"
#include "log_fixture.h"
#include "log_site_process.h"

using namespace Qt::StringLiterals;
using Lib_Public::TraceLog;
using testsupport::SiteProcess;

namespace {

class HeldDayFile : public testsupport::LogTest {
protected:
    QByteArray nativeDayFile(const QString& date) const {
        return QFile::encodeName(site.native(kLogFolder + date + u".Log"_s));
    }

    // The records of kept lines in the log folder.
    QStringList records() const {
        return QDir(site.native(kLogFolder))
            .entryList({u".feedmill-kept*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    }
};

// Holds the lock of the file at `path` from its start until told 'g', then says 'r'.
SiteProcess holderOf(const QByteArray& path) {
    return SiteProcess([path](int fd) {
        const int file = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (file < 0 || ::flock(file, LOCK_EX) != 0) {
            ::_exit(3);
        }
        SiteProcess::say(fd, 'h');
        if (SiteProcess::hear(fd) != 'g') {
            return;
        }
        ::flock(file, LOCK_UN);
        SiteProcess::say(fd, 'r');
        static_cast<void>(SiteProcess::hear(fd));
    });
}

// Runs the event loop, as an idle program does, until `done` or for `timeoutMs`.
bool idleUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// Lines logged at 23:59 while another process holds that day's file are kept. Once the lock is
// let go, an idle program writes them within seconds into the file of their own day, where they
// read as 23:59 of that day, whether the clock has passed midnight or not, and whether a line of
// the new day has been written meanwhile.
TEST_F(HeldDayFile, LinesKeptAt2359GoToTheirOwnDaysFileOnceLetGoWithNoFurtherLine) {
    constexpr int kWithinMs = 30000;
    struct Case {
        const char* name;
        bool releasedAfterMidnight;
        bool lineOfTheNewDay;
    };
    const Case cases[] = {
        {"let go the same day", false, false},
        {"let go after midnight, no line since", true, false},
        {"let go after a line of the new day", true, true},
    };
    const QStringList before = {u"23:59:30:000 : : : :before midnight 1"_s,
                                u"23:59:30:000 : : : :before midnight 2"_s};
    const QString newDayLine = u"00:00:05:000 : : : :after midnight"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLog();
        now = QDateTime(QDate(2024, 3, 15), QTime(23, 59, 30));
        SiteProcess holder = holderOf(nativeDayFile(u"20240315"_s));
        ASSERT_TRUE(holder.started());
        ASSERT_EQ(holder.next(), 'h');

        TraceLog(-1, -1, -1, u"before midnight 1"_s);
        TraceLog(-1, -1, -1, u"before midnight 2"_s);
        flush();
        ASSERT_EQ(common::keptLogLines(), before);
        if (c.releasedAfterMidnight) {
            now = QDateTime(QDate(2024, 3, 16), QTime(0, 0, 5));
        }
        if (c.lineOfTheNewDay) {
            TraceLog(-1, -1, -1, u"after midnight"_s);
            flush();
            EXPECT_EQ(loggedLines(u"20240316"_s), QStringList{newDayLine})
                << "the new day's file is not the held one";
        }
        EXPECT_EQ(dayFile(), QByteArray()) << "nothing written under the holder's lock";

        holder.send('g');
        ASSERT_EQ(holder.next(), 'r');
        EXPECT_TRUE(idleUntil([&] { return loggedLines() == before; }, kWithinMs))
            << "after " << kWithinMs << " ms: " << dayFile().constData();
        const QStringList lines = dayLines();
        ASSERT_EQ(lines.size(), 12);
        EXPECT_TRUE(lines.first().startsWith(kFiller)) << "the day's header block comes first";
        EXPECT_TRUE(common::keptLogLines().isEmpty());
        EXPECT_EQ(loggedLines(u"20240316"_s),
                  c.lineOfTheNewDay ? QStringList{newDayLine} : QStringList());
        EXPECT_EQ(QFile::exists(site.native(kLogFolder + u"20240316.Log"_s)), c.lineOfTheNewDay)
            << "the retry writes kept lines only";
        EXPECT_EQ(records(), QStringList());
        holder.send('q');
        EXPECT_TRUE(holder.endedWell());
        QFile::remove(site.native(kLogFolder + u"20240315.Log"_s));
        QFile::remove(site.native(kLogFolder + u"20240316.Log"_s));
    }
}

// A program keeps lines while another process holds the day file, then is killed, or ends while
// the lock is still held, or ends while the holder lets go. The next start's day file holds the
// lines, or says how many did not reach it and where they went; it says so once.
TEST_F(HeldDayFile, AProgramKilledOrEndedUnderTheLockLeavesItsCountToTheNextStart) {
    constexpr int kKept = 5;
    enum class End { Killed, EndedWhileHeld, EndedWhileLetGo };
    struct Case {
        const char* name;
        End end;
        QString said; // the next start's word, empty when the lines themselves are there
    };
    const Case cases[] = {
        {"killed", End::Killed,
         u"14:03:07:042 : : : :Log: 5 lines of an earlier run did not reach the day file"_s},
        {"ended while the lock is held", End::EndedWhileHeld,
         u"14:03:07:042 : : : :Log: 5 lines of an earlier run did not reach the day file; its "
         u"end wrote them to the standard error"_s},
        {"ended while the holder lets go", End::EndedWhileLetGo, {}},
    };
    const auto keptLine = [](int i) { return u"14:03:07:042 : : : :kept line %1"_s.arg(i); };
    const QString errors = site.root() + u"/stderr.txt"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLog();
        SiteProcess holder = holderOf(nativeDayFile(u"20240315"_s));
        ASSERT_TRUE(holder.started());
        ASSERT_EQ(holder.next(), 'h');
        // The program: it keeps its lines under the lock, says 'k', and ends when told 'e'.
        SiteProcess program([&](int fd) {
            const int out = ::open(QFile::encodeName(errors).constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (out < 0 || ::dup2(out, STDERR_FILENO) < 0) {
                ::_exit(3);
            }
            for (int i = 0; i < kKept; ++i) {
                TraceLog(-1, -1, -1, keptLine(i).mid(20));
                flush();
            }
            SiteProcess::say(fd, common::keptLogLines().size() == kKept ? 'k' : 'x');
            if (SiteProcess::hear(fd) != 'e') {
                return;
            }
            bool first = true;
            const common::DayFileBusyObserver::Guard busy([&](const QString&) {
                if (std::exchange(first, false)) {
                    SiteProcess::say(fd, 'b');
                    static_cast<void>(SiteProcess::hear(fd));
                }
            });
            Lib_Public::writeLogAtEnd();
            SiteProcess::say(fd, 'd');
        });
        ASSERT_TRUE(program.started());
        ASSERT_EQ(program.next(), 'k');
        EXPECT_EQ(records().size(), 1) << "the count is recorded as the lines are kept";
        if (c.end == End::Killed) {
            ::kill(program.pid(), SIGKILL);
            EXPECT_FALSE(program.endedWell());
        } else {
            program.send('e');
            EXPECT_EQ(program.next(), 'b') << "the end tries the held lock";
            if (c.end == End::EndedWhileLetGo) {
                holder.send('g');
                EXPECT_EQ(holder.next(), 'r');
            }
            program.send('g');
            EXPECT_EQ(program.next(), 'd');
            EXPECT_TRUE(program.endedWell());
        }
        if (c.end != End::EndedWhileLetGo) {
            holder.send('g');
            EXPECT_EQ(holder.next(), 'r');
        }
        QFile errorFile(errors);
        ASSERT_TRUE(errorFile.open(QIODevice::ReadOnly));
        const QStringList said =
            QString::fromLocal8Bit(errorFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QStringList kept;
        for (int i = 0; i < kKept; ++i) {
            kept << keptLine(i);
        }
        EXPECT_EQ(said, c.end == End::EndedWhileHeld ? kept : QStringList());

        // The next start, twice.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            resetLog();
            TraceLog(-1, -1, -1, u"started"_s);
            flush();
        }
        const QStringList started(2, u"14:03:07:042 : : : :started"_s);
        EXPECT_EQ(loggedLines(), (c.said.isEmpty() ? kept : QStringList{c.said}) + started);
        EXPECT_EQ(records(), QStringList()) << "said once, then gone";
        holder.send('q');
        EXPECT_TRUE(holder.endedWell());
        QFile::remove(site.native(kLogFolder + u"20240315.Log"_s));
    }
}

// Lines dropped past the bound while another process held the day file are said to be lost to
// that process's lock, and every line logged is written or counted.
TEST_F(HeldDayFile, TheLossLineNamesTheLockOfAnotherProcess) {
    constexpr int kLogged = common::kMaxKeptLogLines + 300;
    SiteProcess holder = holderOf(nativeDayFile(u"20240315"_s));
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.next(), 'h');
    for (int i = 0; i < kLogged; ++i) {
        TraceLog(-1, -1, -1, u"line %1"_s.arg(i));
    }
    EXPECT_EQ(common::keptLogLines().size(), common::kMaxKeptLogLines);
    EXPECT_EQ(common::logControls().ListeIncidents.ListCount(), 0) << "a held lock is no error";
    holder.send('g');
    ASSERT_EQ(holder.next(), 'r');
    flush();

    const QStringList lines = loggedLines();
    ASSERT_FALSE(lines.isEmpty());
    const QString loss = lines.first();
    EXPECT_TRUE(loss.startsWith(u"14:03:07:042 : : : :Log: "_s)) << loss.toStdString();
    EXPECT_TRUE(loss.endsWith(u" lines lost: the day file was locked by another process"_s))
        << loss.toStdString();
    const int lost = loss.section(u' ', 5, 5).toInt();
    EXPECT_GT(lost, 0);
    EXPECT_EQ(lines.size() - 1 + lost, kLogged);
    EXPECT_EQ(lines.last(), u"14:03:07:042 : : : :line %1"_s.arg(kLogged - 1));
    holder.send('q');
    EXPECT_TRUE(holder.endedWell());
}

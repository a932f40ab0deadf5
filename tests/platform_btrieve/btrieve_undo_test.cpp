// What a station left half done goes back without waiting for anyone: the owner of a failed
// undo finishes it on its own once the disk has room again, also while it makes no call, and a
// station of another user of the site's group puts back what a killed station left. The files
// are real, the stations real child processes.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <csignal>
#include <random>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_protocol.h"
#include "platform/btrieve/engine.h"
#include "txn_pair.h"
#include "wait_for.h"

using namespace Qt::StringLiterals;
namespace txntest {

namespace {

constexpr int kUndoRecords = 20;

// The parent's next line, read straight from the descriptor, which the child's event loop
// watches too; empty once the parent is gone.
QByteArray parentLine() {
    QByteArray line;
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return line;
}

QByteArray pendingUndoes() {
    return QByteArray::number(btr::RecordEngine::instance().undoesPending());
}

class PendingUndo : public PairFixture {};

} // namespace

// The owner: its transaction's second commit fails as on a disk that stays full (no file may
// grow from the first commit on), then, told "free", it has room again and makes no call: it
// only answers "pending" from its event loop, without a call of the engine, until told "call"
// (one read) or anything else (its end).
void idleOwner(File& a, File& b) {
    rlimit room{};
    ::getrlimit(RLIMIT_FSIZE, &room);
    diskFullAfterTheFirstCommit(room);
    testsupport::sayToParent("ready");
    static_cast<void>(parentLine());
    const int16_t ended = takeAway(a, b);
    btr::RecordEngine::setCommitObserver({});
    testsupport::sayToParent("ended " + QByteArray::number(ended) + " pending " + pendingUndoes());
    if (parentLine() != "free") {
        return;
    }
    ::setrlimit(RLIMIT_FSIZE, &room);
    testsupport::sayToParent("freed");
    QEventLoop idle;
    QSocketNotifier parent(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&parent, &QSocketNotifier::activated, &idle, [&] {
        const QByteArray line = parentLine();
        if (line == "pending") {
            testsupport::sayToParent("pending " + pendingUndoes());
        } else if (line == "call") {
            testsupport::sayToParent("called " + QByteArray::number(a.find("COUNTER")));
        } else {
            idle.quit();
        }
    });
    idle.exec();
}

// A station that starts now: it opens both files, says what they hold, saves a new record
// under a new code in one transaction over both, and tries to take KEEP's code.
void startingStation(File& a, File& b, const QStringList& files) {
    const int16_t openA = a.open(files.at(0));
    const int16_t openB = b.open(files.at(1));
    testsupport::sayToParent("open " + QByteArray::number(openA) + ' ' + QByteArray::number(openB));
    if (openA != st::Success || openB != st::Success) {
        return;
    }
    testsupport::sayToParent("state " + takenState(a) + " | " + takenState(b));
    int16_t saved = begin();
    for (File* f : {&a, &b}) {
        if (saved == st::Success) {
            saved = f->insert(record("NEW00001", "nouvelle"));
        }
    }
    saved = saved == st::Success ? end() : saved;
    testsupport::sayToParent("saved " + QByteArray::number(saved));
    testsupport::sayToParent("keep " + QByteArray::number(a.insert(record("KEEP", "taken"))));
}

// A show's delete whose last commit fails on a disk that stays full cannot take back the commit
// before it at once. Once the disk has room again, its owner puts the records back on its own
// within seconds, while it makes no call; a station running all along never gets the code that
// waits to go back, and a station started then finds the records whole. A record taken behind
// the engine's back keeps its before-image and is reported at the owner's next call; an owner
// killed at a random moment of its tries leaves the files to the next reader.
TEST_F(PendingUndo, AnIdleOwnerPutsBackWhatItCommittedOnceTheDiskHasRoom) {
    constexpr int kWholeWithinMs = 20000;
    struct Case {
        const char* name;
        bool takenBehind;
        bool killed;
    };
    const Case cases[] = {
        {"idle owner", false, false},
        {"a record taken behind its back", true, false},
        {"owner killed while it tries", false, true},
    };
    std::random_device device;
    // The kill's moment is drawn anew at each run; the trace gives the draw to replay a failure.
    const unsigned draw = device();
    SCOPED_TRACE(testing::Message() << "kill moment drawn from " << draw);
    std::mt19937 random(draw);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto [pathA, pathB] = takenPair(u"Idle%1"_s.arg(i), kUndoRecords);
        Writer owner(u"owner"_s, pathA, pathB);
        ASSERT_NO_FATAL_FAILURE(takeAwayLeavingAnUndo(owner));

        // A station that runs all along: the code waits for its record.
        File running;
        ASSERT_EQ(running.open(pathA), st::Success);
        ASSERT_EQ(running.find("KEEP"), st::KeyNotFound);
        EXPECT_EQ(running.insert(record("KEEP", "taken")), st::DuplicateKey);
        if (c.takenBehind) {
            takeKeepBehindTheEnginesBack(pathA);
        }
        const QByteArray whole =
            c.takenBehind ? "KEEP:intr K:" + QByteArray::number(kUndoRecords) + " COUNTER:0"
                          : oldState(kUndoRecords);

        owner.send("free");
        ASSERT_EQ(owner.next(), "freed");
        QElapsedTimer sinceFreed;
        sinceFreed.start();
        if (c.killed) {
            std::uniform_int_distribution<int> moment(0, 1500);
            QThread::msleep(static_cast<unsigned long>(moment(random)));
            owner.process().kill();
            owner.process().waitForFinished();
        }
        bool codeTaken = false;
        QByteArray state;
        const bool wholeAgain = testsupport::waitFor(
            [&] {
                state = takenState(running);
                if (!state.startsWith("KEEP:") &&
                    running.insert(record("KEEP", "taken")) != st::DuplicateKey) {
                    codeTaken = true;
                }
                return state == whole;
            },
            kWholeWithinMs, 100);
        EXPECT_TRUE(wholeAgain) << "after " << sinceFreed.elapsed() << " ms: " << state.data();
        EXPECT_FALSE(codeTaken) << "another station got the code";
        if (!c.killed) {
            // Put back by the owner itself, which made no call meanwhile.
            owner.send("pending");
            EXPECT_EQ(owner.next(), "pending 0");
            owner.send("call");
            EXPECT_EQ(owner.next(), c.takenBehind ? "called 19" : "called 0");
        }

        Writer starting(u"station"_s, pathA, pathB);
        EXPECT_EQ(starting.next(), "open 0 0");
        EXPECT_EQ(starting.next(), "state " + whole + " | " + oldState(kUndoRecords));
        EXPECT_EQ(starting.next(), "saved 0");
        EXPECT_EQ(starting.next(), "keep 5");
        EXPECT_TRUE(starting.process().waitForFinished());

        if (owner.process().state() != QProcess::NotRunning) {
            owner.send("quit");
            EXPECT_TRUE(owner.process().waitForFinished());
        }
        btr::resetEngine();
        EXPECT_EQ(keptImages(pathA), c.takenBehind ? 1 : 0);
    }
}

namespace {

// Two users of the site's group, as two stations' sessions: the unprivileged user and another.
constexpr uid_t kFirstUser = testsupport::kNobody;
constexpr uid_t kSecondUser = testsupport::kNobody - 1;

// Becomes `user` of the site's group with `mask`, between fork and exec; a child that cannot
// ends at once.
void becomeStationUser(uid_t user, mode_t mask) {
    ::umask(mask);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kSiteGroup) != 0 || ::setuid(user) != 0) {
        ::_exit(127);
    }
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

class SiteUsers : public PairFixture {};

} // namespace

// A station whose user's mask is 077 is killed in the middle of a show's delete, after its
// first file committed. A station of another user of the site's group then starts: it can read
// the control file the first left, as it can read the record files, so it puts the records
// back, shows no error, and saves a new record under a new code.
TEST_F(SiteUsers, AStationOfAnotherUserPutsBackWhatAKilledStationLeft) {
    const QString shared = site.root() + u"/partage/Data"_s;
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(testsupport::openFoldersUpTo(QFileInfo(shared).absolutePath(), site.root()));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, kSiteGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02770), 0);
    const QString program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
    ASSERT_FALSE(program.isEmpty());
    folder = shared;
    const auto [pathA, pathB] = takenPair(u"Site"_s, kUndoRecords);
    for (const QString& name : QDir(shared).entryList(QDir::Files)) {
        ASSERT_EQ(::chown(QFile::encodeName(QDir(shared).filePath(name)).constData(), kFirstUser,
                          kSiteGroup),
                  0);
    }
    const mode_t recordMode = modeOf(pathA);
    EXPECT_EQ(recordMode, 0660u);

    {
        Writer killed(
            u"take-stop-at"_s, pathA, pathB, 2, [] { becomeStationUser(kFirstUser, 077); },
            program);
        ASSERT_EQ(killed.next(), "ready");
        killed.send("go");
        EXPECT_EQ(killed.next(), QByteArray());
        killed.process().waitForFinished();
        EXPECT_EQ(killed.process().exitStatus(), QProcess::CrashExit);
    }
    const QStringList left = controlFiles();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(modeOf(QDir(shared).filePath(left.first())), recordMode)
        << "the control file has the record files' mode";
    ASSERT_GT(keptImages(pathA), 0) << "the first file committed";

    Writer other(
        u"station"_s, pathA, pathB, 0, [] { becomeStationUser(kSecondUser, 022); }, program);
    EXPECT_EQ(other.next(), "open 0 0");
    EXPECT_EQ(other.next(), "state " + oldState(kUndoRecords) + " | " + oldState(kUndoRecords));
    EXPECT_EQ(other.next(), "saved 0");
    EXPECT_EQ(other.next(), "keep 5");
    EXPECT_TRUE(other.process().waitForFinished());
    EXPECT_TRUE(testsupport::endedWithCodeZero(other.process()))
        << testsupport::howItEnded(other.process()).constData();

    EXPECT_EQ(controlFiles(), QStringList()) << "none left once no file needs it";
    EXPECT_EQ(keptImages(pathA), 0);
    File check;
    ASSERT_EQ(check.open(pathA), st::Success);
    EXPECT_EQ(check.find("NEW00001"), st::Success);
}

} // namespace txntest

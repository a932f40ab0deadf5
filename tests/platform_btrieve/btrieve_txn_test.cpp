// A transaction that writes two files is whole or nothing, also when its process is killed on
// the way: the files are real SQLite files, the writer a real child process.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "child_protocol.h"
#include "engine_file.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/engine.h"
#include "platform/btrieve/file_spec.h"
#include "platform/btrieve/held_keys.h"
#include "platform/win/ansi.h"
#include "test_site.h"
#include "txn_pair.h"

using namespace Qt::StringLiterals;
namespace btr = platform::btrieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace txntest {

namespace {

// One transaction over both files: the counter of each goes one up and each gets a record of
// that number. The counter's new value, or 0 on a failure.
int step(File& a, File& b) {
    if (begin() != st::Success || a.find("COUNTER") != st::Success) {
        return 0;
    }
    const int next = a.title().toInt() + 1;
    const QByteArray title = QByteArray::number(next);
    const QByteArray code = "R" + title.rightJustified(7, '0');
    for (File* f : {&a, &b}) {
        if (f != &a && f->find("COUNTER") != st::Success) {
            return 0;
        }
        f->data.replace(29, 60, title.leftJustified(60, ' '));
        if (f->call(op::Update) != st::Success || f->insert(record(code, title)) != st::Success) {
            return 0;
        }
    }
    return end() == st::Success ? next : 0;
}

// Both files as the next open finds them: the same counter and the same records in each, the
// files sound and without kept before-images. The counter.
int settledCounter(const QString& pathA, const QString& pathB) {
    File a;
    File b;
    EXPECT_EQ(a.open(pathA), st::Success);
    EXPECT_EQ(b.open(pathB), st::Success);
    EXPECT_EQ(a.find("COUNTER"), st::Success);
    EXPECT_EQ(b.find("COUNTER"), st::Success);
    const int counter = a.title().toInt();
    EXPECT_EQ(b.title().toInt(), counter) << "one file new and one old";
    const QList<QByteArray> codes = a.codes();
    EXPECT_EQ(b.codes(), codes);
    EXPECT_EQ(codes.size(), counter + 1);
    btr::resetEngine();
    for (const QString& path : {pathA, pathB}) {
        EXPECT_TRUE(btr::checkFileIntegrity(path)) << path.toStdString();
        EXPECT_LE(keptImages(path), 0) << path.toStdString();
    }
    return counter;
}

class Transaction : public PairFixture {};

} // namespace

namespace {

// The child's part in the tests of takeAway: "take-stop-at" kills itself at a step of its end;
// "take-fail" lets the second file's commit fail as on a full disk (no file may grow from the
// first commit on), then answers "free" (room again), "call" (one read) and "quit"; "read"
// reads both files once, which puts back what a killed process left in them.
void takeAwayChild(const QByteArray& mode, File& a, File& b) {
    int reached = 0;
    rlimit room{};
    ::getrlimit(RLIMIT_FSIZE, &room);
    if (mode == "take-stop-at") {
        const int stop = qEnvironmentVariableIntValue(kChildStop);
        btr::RecordEngine::setCommitObserver([stop, &reached](btr::RecordEngine::CommitStep) {
            if (++reached == stop) {
                std::raise(SIGKILL);
            }
        });
    } else if (mode == "take-fail") {
        diskFullAfterTheFirstCommit(room);
    }
    testsupport::sayToParent("ready");
    std::string line;
    std::getline(std::cin, line);
    if (mode == "read") {
        const int16_t readA = a.find("COUNTER");
        const int16_t readB = b.find("COUNTER");
        testsupport::sayToParent("read " + QByteArray::number(readA) + ' ' +
                                 QByteArray::number(readB));
        std::getline(std::cin, line);
        return;
    }
    const int16_t ended = takeAway(a, b);
    const QByteArray pending =
        " pending " + QByteArray::number(btr::RecordEngine::instance().undoesPending());
    testsupport::sayToParent("ended " + QByteArray::number(ended) + pending);
    while (std::getline(std::cin, line) && line != "quit") {
        if (line == "free") {
            ::setrlimit(RLIMIT_FSIZE, &room);
            testsupport::sayToParent("freed");
        } else if (line == "call") {
            const int16_t read = a.find("COUNTER");
            testsupport::sayToParent(
                "called " + QByteArray::number(read) + " pending " +
                QByteArray::number(btr::RecordEngine::instance().undoesPending()));
        }
    }
    btr::RecordEngine::setCommitObserver({});
}

} // namespace

// Runs only as the child of the tests below and of those of btrieve_undo_test.cpp.
TEST(TxnChild, Act) {
    const QByteArray mode = qgetenv(kChildMode);
    if (mode.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    const QStringList files = QString::fromLocal8Bit(qgetenv(kChildFiles)).split(u'\n');
    File a;
    File b;
    if (mode == "station") {
        startingStation(a, b, files);
        return;
    }
    ASSERT_EQ(a.open(files.at(0)), st::Success);
    ASSERT_EQ(b.open(files.at(1)), st::Success);
    if (mode == "owner") {
        idleOwner(a, b);
        return;
    }
    int reached = 0;
    if (mode == "stop-at") {
        // Killed by its own hand at the given step of the end of a transaction.
        const int stop = qEnvironmentVariableIntValue(kChildStop);
        btr::RecordEngine::setCommitObserver([stop, &reached](btr::RecordEngine::CommitStep) {
            if (++reached == stop) {
                std::raise(SIGKILL);
            }
        });
    }
    if (mode == "take-stop-at" || mode == "take-fail" || mode == "read") {
        takeAwayChild(mode, a, b);
        return;
    }
    testsupport::sayToParent("ready");
    for (;;) {
        const int counter = step(a, b);
        ASSERT_NE(counter, 0);
        testsupport::sayToParent("ok " + QByteArray::number(counter));
    }
}

TEST_F(Transaction, KilledAtEachStepLeavesBothFilesOldOrBothNew) {
    // The steps of the ends of a first and a second transaction, each with the before-images
    // that a kill there leaves in each file (-1: no table of them yet) and the transactions
    // that count. A file drops those of a transaction done with its next such commit.
    struct Case {
        const char* step;
        int keptA;
        int keptB;
        int done;
    };
    const Case cases[] = {
        {"first recorded", -1, -1, 0},    {"first: A committed", 2, -1, 0},
        {"first: B committed", 2, 2, 0},  {"first decided", 2, 2, 1},
        {"second recorded", 2, 2, 1},     {"second: A committed", 2, 2, 1},
        {"second: B committed", 2, 2, 1}, {"second decided", 2, 2, 2},
    };
    int expected = 0;
    for (int stop = 1; stop <= 8; ++stop) {
        const Case& c = cases[stop - 1];
        SCOPED_TRACE(c.step);
        {
            Writer writer(u"stop-at"_s, a, b, stop);
            ASSERT_EQ(writer.next(), "ready");
            while (writer.next().startsWith("ok ")) {
            }
            writer.process().waitForFinished();
            EXPECT_EQ(writer.process().exitStatus(), QProcess::CrashExit);
        }
        EXPECT_EQ(keptImages(a), c.keptA);
        EXPECT_EQ(keptImages(b), c.keptB);
        expected += c.done;
        EXPECT_EQ(settledCounter(a, b), expected);
        EXPECT_EQ(controlFiles(), QStringList()) << "the killed writer's control file stays";
    }
}

TEST_F(Transaction, KilledAtRandomMomentsNeverLeavesOneFileNewAndOneOld) {
    constexpr int kKills = 50;
    std::random_device device;
    // The moments drawn differ from run to run; the trace gives the start value to replay them.
    const unsigned start = device();
    SCOPED_TRACE(testing::Message() << "moments drawn from " << start);
    std::mt19937 random(start);
    // A transaction over two files takes a handful of durable writes: some milliseconds.
    std::uniform_int_distribution<unsigned long> moment(0, 40000);
    int acknowledged = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        {
            Writer writer(u"loop"_s, a, b);
            ASSERT_EQ(writer.next(), "ready");
            QThread::usleep(moment(random));
            writer.process().kill();
            writer.process().waitForFinished();
            for (const QByteArray& line : writer.process().readAllStandardOutput().split('\n')) {
                if (line.startsWith("@ok ")) {
                    acknowledged = std::max(acknowledged, line.mid(4).trimmed().toInt());
                }
            }
        }
        const int counter = settledCounter(a, b);
        EXPECT_GE(counter, acknowledged) << "a transaction said ended was lost";
        EXPECT_EQ(controlFiles(), QStringList()) << "the killed writer's control file stays";
        acknowledged = counter;
    }
    RecordProperty("transactions_ended", acknowledged);
}

// The control file of a killed writer goes only once no file needs it: while the other file
// still keeps the before-images of a transaction it says done, it stays, so that file still
// finds the transaction done when it is opened.
TEST_F(Transaction, AKilledWritersControlFileStaysWhileAFileNeedsIt) {
    const struct {
        const char* step;
        int stop;
        bool neededByB;
        int counter; // the transactions done so far
    } kCases[] = {
        {"recorded, nothing committed", 1, false, 0},
        {"A committed, not decided", 2, false, 0},
        {"both committed, not decided", 3, false, 0},
        {"decided", 4, true, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.step);
        {
            Writer writer(u"stop-at"_s, a, b, c.stop);
            ASSERT_EQ(writer.next(), "ready");
            EXPECT_EQ(writer.next(), QByteArray());
            writer.process().waitForFinished();
        }
        ASSERT_EQ(controlFiles().size(), 1);
        {
            File onlyA;
            ASSERT_EQ(onlyA.open(a), st::Success);
        }
        btr::resetEngine();
        EXPECT_EQ(controlFiles().size(), c.neededByB ? 1 : 0);
        {
            File onlyB;
            ASSERT_EQ(onlyB.open(b), st::Success);
        }
        btr::resetEngine();
        EXPECT_EQ(controlFiles(), QStringList());
        EXPECT_EQ(settledCounter(a, b), c.counter);
    }
}

// Control files of ended processes, as any version wrote them, go at the next open of a file
// beside them, unless a transaction they say done may still need them.
TEST_F(Transaction, EndedProcessesControlFilesGoUnlessTheyMayStillDecide) {
    const struct {
        const char* name;
        QByteArray content;
        bool kept;
    } kCases[] = {
        {"empty", "", false},
        {"never decided", "\nbegin 11 VediA43.bt6 VediA45.bt6\n", false},
        {"done, its files keep nothing", "\nbegin 12 VediA43.bt6\n\ndone 12\n", false},
        {"done, files named whole",
         "\nbegin 13 " + QFile::encodeName(a) + ' ' + QFile::encodeName(b) + "\n\ndone 13\n",
         false},
        {"done, a file that cannot be read", "\nbegin 14 Gone.bt6\n\ndone 14\n", true},
        {"done, files not named", "\ndone 15\n", true},
        {"a decision cut short", "\nbegin 16 Gone.bt6\n\ndone 16", false},
    };
    for (size_t i = 0; i < std::size(kCases); ++i) {
        QFile control(QDir(folder).filePath(u"~fmtxn-1-%1.tcf"_s.arg(i)));
        ASSERT_TRUE(control.open(QIODevice::WriteOnly));
        ASSERT_EQ(control.write(kCases[i].content), kCases[i].content.size());
    }
    File fa;
    ASSERT_EQ(fa.open(a), st::Success);
    const QStringList left = controlFiles();
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(kCases[i].name);
        EXPECT_EQ(left.contains(u"~fmtxn-1-%1.tcf"_s.arg(i)), kCases[i].kept);
    }
}

// A control file of a running process stays, whatever opens the files beside it.
TEST_F(Transaction, ARunningWritersControlFileStays) {
    Writer writer(u"loop"_s, a, b);
    ASSERT_EQ(writer.next(), "ready");
    ASSERT_TRUE(writer.next().startsWith("ok "));
    ASSERT_EQ(controlFiles().size(), 1);
    for (int open = 0; open < 3; ++open) {
        File fa;
        ASSERT_EQ(fa.open(a), st::Success);
        btr::resetEngine();
        EXPECT_EQ(controlFiles().size(), 1);
    }
    const QByteArray line = writer.next();
    EXPECT_TRUE(line.startsWith("ok ")) << line.constData();
}

TEST_F(Transaction, AbortLeavesBothFilesOldAndNoTraceOfTheTransaction) {
    File fa;
    File fb;
    ASSERT_EQ(fa.open(a), st::Success);
    ASSERT_EQ(fb.open(b), st::Success);
    ASSERT_EQ(begin(), st::Success);
    ASSERT_EQ(fa.insert(record("R0000001", "1")), st::Success);
    ASSERT_EQ(fb.insert(record("R0000001", "1")), st::Success);
    ASSERT_EQ(end(op::AbortTransaction), st::Success);
    btr::resetEngine();
    EXPECT_EQ(settledCounter(a, b), 0);
    EXPECT_EQ(keptImages(a), -1);
    EXPECT_EQ(keptImages(b), -1);
    EXPECT_EQ(controlFiles(), QStringList());
}

// Plain writes and a transaction that writes one file go as before: no control file, no table
// of before-images. A transaction over both leaves none behind once it ended, and its control
// file goes with the process's files.
TEST_F(Transaction, OnlyATransactionOverSeveralFilesKeepsBeforeImages) {
    File fa;
    File fb;
    ASSERT_EQ(fa.open(a), st::Success);
    ASSERT_EQ(fb.open(b), st::Success);
    ASSERT_EQ(fa.insert(record("PLAIN", "p")), st::Success);
    ASSERT_EQ(begin(), st::Success);
    ASSERT_EQ(fb.insert(record("ALONE", "a")), st::Success);
    ASSERT_EQ(fb.find("COUNTER"), st::Success);
    ASSERT_EQ(end(), st::Success);
    EXPECT_EQ(keptImages(a), -1);
    EXPECT_EQ(keptImages(b), -1);
    EXPECT_EQ(controlFiles(), QStringList());

    // Each file drops the before-images of one done with its next such commit, or when let go.
    ASSERT_EQ(step(fa, fb), 1);
    ASSERT_EQ(step(fa, fb), 2);
    EXPECT_EQ(keptImages(a), 2);
    EXPECT_EQ(keptImages(b), 2);
    ASSERT_EQ(controlFiles().size(), 1);
    btr::resetEngine();
    EXPECT_EQ(keptImages(a), 0);
    EXPECT_EQ(keptImages(b), 0);
    EXPECT_EQ(controlFiles(), QStringList());
    File check;
    ASSERT_EQ(check.open(a), st::Success);
    EXPECT_EQ(check.codes(), (QList<QByteArray>{"COUNTER", "PLAIN", "R0000001", "R0000002"}));
}

// A file made by an earlier version, without the newer tables, takes part as it is.
TEST_F(Transaction, AFileOfAnEarlierVersionTakesPartInATransaction) {
    const QString old = QDir(folder).filePath(u"VediA44.bt6"_s);
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(FEEDMILL_TEST_DATA) + u"/episodes_before_unique_ids.bt6"_s, old));
    ASSERT_TRUE(QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner));
    File fa;
    File fo;
    ASSERT_EQ(fa.open(a), st::Success);
    ASSERT_EQ(fo.open(old), st::Success);
    const QList<QByteArray> before = fo.codes();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(begin(), st::Success);
    ASSERT_EQ(fa.insert(record("R0000001", "1")), st::Success);
    ASSERT_EQ(fo.find(before.first()), st::Success);
    ASSERT_EQ(fo.call(op::Delete), st::Success);
    ASSERT_EQ(fo.insert(record("ZZZ00001", "new")), st::Success);
    ASSERT_EQ(end(), st::Success);
    QList<QByteArray> after = before.mid(1);
    after.append("ZZZ00001");
    EXPECT_EQ(fo.codes(), after);
    EXPECT_EQ(keptImages(old), 2);
    btr::resetEngine();
    EXPECT_TRUE(btr::checkFileIntegrity(old));
    EXPECT_EQ(keptImages(old), 0);
}

// The next open of a file with the before-images of an unfinished transaction puts them back;
// a reader that read records ahead before that is handed the records as put back.
TEST_F(Transaction, RecoveryMakesRecordsReadAheadStale) {
    File reader;
    ASSERT_EQ(reader.open(a), st::Success);
    for (const char* code : {"AAA", "BBB", "CCC"}) {
        ASSERT_EQ(reader.insert(record(code, "x")), st::Success);
    }
    {
        // Killed once file A committed.
        Writer writer(u"stop-at"_s, a, b, 2);
        ASSERT_EQ(writer.next(), "ready");
        EXPECT_EQ(writer.next(), QByteArray());
    }
    ASSERT_EQ(keptImages(a), 2);
    // The first walk maps the log's index; the second reads a batch ahead, to the new records.
    for (int walk = 0; walk < 2; ++walk) {
        reader.length = kLength;
        ASSERT_EQ(reader.call(op::GetFirst), st::Success);
        reader.length = kLength;
        ASSERT_EQ(reader.call(op::GetNext), st::Success);
        ASSERT_EQ(reader.data.left(3), "BBB");
    }
    File opener;
    ASSERT_EQ(opener.open(a), st::Success);
    EXPECT_EQ(keptImages(a), 0);
    QList<QByteArray> rest;
    reader.length = kLength;
    for (int16_t s = reader.call(op::GetNext); s == st::Success; s = reader.call(op::GetNext)) {
        rest.append(reader.data.left(8).trimmed() + ":" + reader.title());
        reader.length = kLength;
    }
    EXPECT_EQ(rest, (QList<QByteArray>{"CCC:x", "COUNTER:0"}));
}

// A control file that cannot be read answers status 38 and leaves the file as it is, until it
// can be read again.
TEST_F(Transaction, UnreadableControlFileAnswersStatus38) {
    {
        Writer writer(u"stop-at"_s, a, b, 2);
        ASSERT_EQ(writer.next(), "ready");
        EXPECT_EQ(writer.next(), QByteArray());
    }
    const QStringList controls = controlFiles();
    ASSERT_EQ(controls.size(), 1);
    const QString control = QDir(folder).filePath(controls.first());
    const QString aside = control + u".aside"_s;
    ASSERT_TRUE(QFile::rename(control, aside));
    ASSERT_TRUE(QDir().mkdir(control));
    File fa;
    EXPECT_EQ(fa.open(a), st::TransactionControlFileIoError);
    EXPECT_EQ(keptImages(a), 2);
    ASSERT_TRUE(QDir().rmdir(control));
    ASSERT_TRUE(QFile::rename(aside, control));
    EXPECT_EQ(settledCounter(a, b), 0);
}

// A process that had both files open before another was killed in the middle of its transaction
// never works on the transaction half done: its next read of each file finds both old or both
// new, without opening them again, and the key that the transaction freed is not free unless
// the transaction was decided. Also when one file is of an earlier version, which had no table
// of before-images when the reader opened it.
TEST_F(Transaction, ARunningProcessNeverWorksOnATransactionLeftHalfDone) {
    constexpr int kMany = 40;
    struct Case {
        const char* step;
        int stop;
        bool earlierB;
        bool decided;
    };
    const Case cases[] = {
        {"recorded", 1, false, false},
        {"A committed", 2, false, false},
        {"B committed", 3, false, false},
        {"decided", 4, false, true},
        {"A committed, B earlier", 2, true, false},
        {"B committed, B earlier", 3, true, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.step);
        const auto [pathA, pathB] = takenPair(u"Run%1"_s.arg(i), kMany, c.earlierB);
        File ra;
        File rb;
        ASSERT_EQ(ra.open(pathA), st::Success);
        ASSERT_EQ(rb.open(pathB), st::Success);
        const QByteArray before = takenState(ra);
        ASSERT_EQ(before, oldState(kMany));
        {
            Writer writer(u"take-stop-at"_s, pathA, pathB, c.stop);
            ASSERT_EQ(writer.next(), "ready");
            writer.send("go");
            EXPECT_EQ(writer.next(), QByteArray());
            writer.process().waitForFinished();
            EXPECT_EQ(writer.process().exitStatus(), QProcess::CrashExit);
        }
        const QByteArray expected = c.decided ? kNewState : oldState(kMany);
        EXPECT_EQ(takenState(ra), expected);
        // The earlier file's own records stay: its K count is its own.
        const QByteArray stateB = takenState(rb);
        EXPECT_TRUE(stateB.startsWith(expected.left(expected.indexOf(" K:")))) << stateB.data();
        EXPECT_TRUE(stateB.endsWith(expected.mid(expected.indexOf(" COUNTER")))) << stateB.data();
        // The freed key is taken only once the transaction is decided.
        EXPECT_EQ(ra.insert(record("KEEP", "new")), c.decided ? st::Success : st::DuplicateKey);
        btr::resetEngine();
    }
}

// The second file's commit fails as on a full disk that stays full: the first file's commit
// cannot be taken back either. Its process tries again at its next call and at its end, or,
// once it is killed, the next process that reads the file puts it back. Meanwhile no process,
// one started later included, may take the key whose before-image waits, also once the disk
// has room again.
TEST_F(Transaction, AFailedUndoIsTriedAgainAndItsKeysStayHeld) {
    constexpr int kMany = 20;
    struct Case {
        const char* ending;
        const char* command; // sent once the disk has room again; empty: killed at once
        bool killed;
    };
    const Case cases[] = {
        {"its next call", "call", false},
        {"its end", "quit", false},
        {"its kill", "", true},
        {"killed during its next call", "call", true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.ending);
        const auto [pathA, pathB] = takenPair(u"Fail%1"_s.arg(i), kMany);
        Writer owner(u"take-fail"_s, pathA, pathB);
        ASSERT_NO_FATAL_FAILURE(takeAwayLeavingAnUndo(owner));

        // A process started after the failure: the key stays held, with room or without.
        File later;
        ASSERT_EQ(later.open(pathA), st::Success);
        for (const bool room : {false, true}) {
            SCOPED_TRACE(room ? "room again" : "disk full");
            if (room) {
                owner.send("free");
                ASSERT_EQ(owner.next(), "freed");
            }
            if (later.find("KEEP") == st::KeyNotFound) {
                EXPECT_TRUE(btr::keyHeldForUndo(later.pb, 0, QByteArray("KEEP").leftJustified(8)));
                EXPECT_EQ(later.insert(record("KEEP", "taken")), st::DuplicateKey);
            }
        }
        if (*c.command != '\0') {
            owner.send(c.command);
        }
        if (c.killed) {
            owner.process().kill();
        } else if (QByteArray(c.command) == "call") {
            EXPECT_EQ(owner.next(), "called 0 pending 0");
        }
        if (c.killed || QByteArray(c.command) == "quit") {
            owner.process().waitForFinished();
        }
        // Back without opening the file again: by its owner, or by this reader once it ended.
        EXPECT_EQ(takenState(later), oldState(kMany));
        EXPECT_EQ(later.insert(record("KEEP", "taken")), st::DuplicateKey);
        File second;
        ASSERT_EQ(second.open(pathB), st::Success);
        EXPECT_EQ(takenState(second), oldState(kMany));
        if (owner.process().state() != QProcess::NotRunning) {
            owner.send("quit");
            owner.process().waitForFinished();
        }
        btr::resetEngine();
        EXPECT_LE(keptImages(pathA), 0);
    }
}

// A record that cannot go back because another record took its key behind the engine's back
// (a program that does not hold keys, or a file changed by hand) is reported, once in each
// process, and keeps its before-image; the others go back. Once the key is free, a later open
// puts it back.
TEST_F(Transaction, ARecordThatCannotGoBackIsReportedAndKeepsItsBeforeImage) {
    constexpr int kMany = 5;
    const auto [pathA, pathB] = takenPair(u"Behind"_s, kMany);
    {
        Writer writer(u"take-stop-at"_s, pathA, pathB, 2);
        ASSERT_EQ(writer.next(), "ready");
        writer.send("go");
        EXPECT_EQ(writer.next(), QByteArray());
    }
    takeKeepBehindTheEnginesBack(pathA);
    const int keptBefore = keptImages(pathA);
    ASSERT_GT(keptBefore, 1);
    for (int process = 0; process < 2; ++process) {
        SCOPED_TRACE(process == 0 ? "the first open" : "a later open");
        File ra;
        ASSERT_EQ(ra.open(pathA), st::Success);
        EXPECT_EQ(ra.find("COUNTER"), st::UnrecoverableError) << "said at the first call";
        EXPECT_EQ(takenState(ra), "KEEP:intr K:" + QByteArray::number(kMany) + " COUNTER:0");
        EXPECT_EQ(keptImages(pathA), 1) << "the one that could not go back stays";
        btr::resetEngine();
    }
    {
        File ra;
        ASSERT_EQ(ra.open(pathA), st::Success);
        EXPECT_EQ(ra.find("COUNTER"), st::UnrecoverableError);
        ASSERT_EQ(ra.find("KEEP"), st::Success);
        ASSERT_EQ(ra.call(op::Delete), st::Success);
        btr::resetEngine();
    }
    File ra;
    File rb;
    ASSERT_EQ(ra.open(pathA), st::Success);
    ASSERT_EQ(rb.open(pathB), st::Success);
    EXPECT_EQ(takenState(ra), oldState(kMany));
    EXPECT_EQ(takenState(rb), oldState(kMany));
    EXPECT_EQ(keptImages(pathA), 0);
}

// The process that puts back what a killed one left is itself killed at random moments of it:
// the next reader still finds both files old.
TEST_F(Transaction, AKilledPutBackLeavesTheFilesForTheNextReader) {
    constexpr int kMany = 400;
    constexpr int kKills = 6;
    std::random_device device;
    const unsigned start = device();
    SCOPED_TRACE(testing::Message() << "moments drawn from " << start);
    std::mt19937 random(start);
    qint64 span = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        const auto [pathA, pathB] = takenPair(u"Put%1"_s.arg(kill), kMany);
        {
            Writer writer(u"take-stop-at"_s, pathA, pathB, 3);
            ASSERT_EQ(writer.next(), "ready");
            writer.send("go");
            EXPECT_EQ(writer.next(), QByteArray());
        }
        ASSERT_GT(keptImages(pathA), kMany);
        {
            // The first put back runs whole, for the span the kills are drawn in.
            Writer reader(u"read"_s, pathA, pathB);
            ASSERT_EQ(reader.next(), "ready");
            if (kill > 0) {
                std::uniform_int_distribution<qint64> moment(0, span + span / 10);
                reader.send("go");
                QThread::usleep(static_cast<unsigned long>(moment(random)));
                reader.process().kill();
                reader.process().waitForFinished();
            } else {
                QElapsedTimer timer;
                timer.start();
                reader.send("go");
                EXPECT_EQ(reader.next(), "read 0 0");
                span = timer.nsecsElapsed() / 1000;
            }
        }
        File ra;
        File rb;
        ASSERT_EQ(ra.open(pathA), st::Success);
        ASSERT_EQ(rb.open(pathB), st::Success);
        EXPECT_EQ(takenState(ra), oldState(kMany));
        EXPECT_EQ(takenState(rb), oldState(kMany));
        btr::resetEngine();
        EXPECT_TRUE(btr::checkFileIntegrity(pathA));
    }
}

} // namespace txntest

// A transaction that writes two files is whole or nothing, also when its process is killed on
// the way: the files are real SQLite files, the writer a real child process.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "child_protocol.h"
#include "engine_file.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/engine.h"
#include "platform/btrieve/file_spec.h"
#include "platform/win/ansi.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace btr = platform::btrieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

constexpr int kLength = 4000;
constexpr char kChildMode[] = "FEEDMILL_TXN_CHILD";
constexpr char kChildFiles[] = "FEEDMILL_TXN_FILES";
constexpr char kChildStop[] = "FEEDMILL_TXN_STOP";

// The layout of the episodes: code (key 0), show + order + track (key 1), title (key 2).
QByteArray spec() {
    const std::vector<btr::SegmentSpec> keys = {{1, 8, 2}, {9, 21, 3}, {30, 60, 1027}};
    return btr::makeCreateBuffer(kLength, 4096, 3, keys);
}

QByteArray record(const QByteArray& code, const QByteArray& title) {
    QByteArray r(kLength, '\0');
    r.replace(0, 8, code.leftJustified(8, ' '));
    r.replace(29, 60, title.leftJustified(60, ' '));
    return r;
}

struct File : enginetest::EngineFile {
    File()
        : EngineFile(kLength) {}

    int16_t find(const QByteArray& code) {
        key = code.leftJustified(255, ' ');
        length = kLength;
        return call(op::GetEqual);
    }
    QByteArray title() const { return data.mid(29, 60).trimmed(); }
    // The codes of the file in key 0's order.
    QList<QByteArray> codes() {
        QList<QByteArray> out;
        length = kLength;
        for (int16_t s = call(op::GetFirst); s == st::Success; s = call(op::GetNext)) {
            out.append(data.left(8).trimmed());
            length = kLength;
        }
        return out;
    }
};

int16_t create(const QString& path) {
    return enginetest::createFile(path, spec());
}

int16_t begin() {
    File any;
    return any.call(op::BeginTransaction);
}

int16_t end(int16_t operation = op::EndTransaction) {
    File any;
    return any.call(operation);
}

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

// Rows of kept before-images in a file; -1 when the file has no such table.
int keptImages(const QString& path) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM btr_undo", -1, &count, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW) {
            rows = sqlite3_column_int(count, 0);
        }
        sqlite3_finalize(count);
    }
    sqlite3_close_v2(db);
    return rows;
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

class Writer : public testsupport::TestChild {
public:
    Writer(const QString& mode, const QString& a, const QString& b, int stop = 0)
        : TestChild(u"TxnChild.Act"_s, {{QString::fromLatin1(kChildMode), mode},
                                        {QString::fromLatin1(kChildFiles), a + u'\n' + b},
                                        {QString::fromLatin1(kChildStop), QString::number(stop)}}) {
    }
};

class Transaction : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        folder = site.native(u"C:\\Data\\"_s);
        ASSERT_TRUE(QDir().mkpath(folder));
        a = QDir(folder).filePath(u"VediA43.bt6"_s);
        b = QDir(folder).filePath(u"VediA45.bt6"_s);
        for (const QString& path : {a, b}) {
            ASSERT_EQ(create(path), st::Success);
            File f;
            ASSERT_EQ(f.open(path), st::Success);
            ASSERT_EQ(f.insert(record("COUNTER", "0")), st::Success);
        }
        btr::resetEngine();
    }
    QStringList controlFiles() const {
        return QDir(folder).entryList({u"*.tcf"_s}, QDir::Files | QDir::Hidden);
    }
    QString folder;
    QString a;
    QString b;
};

} // namespace

// Runs only as the child of the tests below.
TEST(TxnChild, Act) {
    const QByteArray mode = qgetenv(kChildMode);
    if (mode.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    const QStringList files = QString::fromLocal8Bit(qgetenv(kChildFiles)).split(u'\n');
    File a;
    File b;
    ASSERT_EQ(a.open(files.at(0)), st::Success);
    ASSERT_EQ(b.open(files.at(1)), st::Success);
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

#pragma once

// Two record files written by one transaction, the records a show's delete takes away, and the
// child processes that act on them, shared by the tests of transactions over several files.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <csignal>
#include <functional>
#include <utility>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "child_protocol.h"
#include "engine_file.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/engine.h"
#include "platform/btrieve/file_spec.h"
#include "test_site.h"

namespace txntest {

namespace btr = platform::btrieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;
using namespace Qt::StringLiterals;

inline constexpr int kLength = 4000;
inline constexpr char kChildMode[] = "FEEDMILL_TXN_CHILD";
inline constexpr char kChildFiles[] = "FEEDMILL_TXN_FILES";
inline constexpr char kChildStop[] = "FEEDMILL_TXN_STOP";
// The group of the site whose stations are users of their own.
inline constexpr gid_t kSiteGroup = testsupport::kNobody;

// The layout of the episodes: code (key 0), show + order + track (key 1), title (key 2).
inline QByteArray spec() {
    const std::vector<btr::SegmentSpec> keys = {{1, 8, 2}, {9, 21, 3}, {30, 60, 1027}};
    return btr::makeCreateBuffer(kLength, 4096, 3, keys);
}

inline QByteArray record(const QByteArray& code, const QByteArray& title) {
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

inline int16_t create(const QString& path) {
    return enginetest::createFile(path, spec());
}

inline int16_t begin() {
    File any;
    return any.call(op::BeginTransaction);
}

inline int16_t end(int16_t operation = op::EndTransaction) {
    File any;
    return any.call(operation);
}

// One transaction over both files that takes away record KEEP and the records whose code
// starts with "K" (the many that a show's delete takes), and counts one up in COUNTER. Its end's
// status.
inline int16_t takeAway(File& a, File& b) {
    if (begin() != st::Success) {
        return st::TransactionError;
    }
    for (File* f : {&a, &b}) {
        f->key = QByteArray("K").leftJustified(255, '\0');
        f->length = kLength;
        for (int16_t s = f->call(op::GetGreaterOrEqual);
             s == st::Success && f->data.startsWith('K'); s = f->call(op::GetGreaterOrEqual)) {
            if (f->call(op::Delete) != st::Success) {
                return st::IoError;
            }
            f->key = QByteArray("K").leftJustified(255, '\0');
            f->length = kLength;
        }
        if (f->find("COUNTER") != st::Success) {
            return st::KeyNotFound;
        }
        f->data.replace(29, 60, QByteArray::number(f->title().toInt() + 1).leftJustified(60, ' '));
        if (f->call(op::Update) != st::Success) {
            return st::IoError;
        }
    }
    return end();
}

// What a file holds of the records takeAway changes: "KEEP:<title> K:<count> COUNTER:<n>".
inline QByteArray takenState(File& f) {
    QByteArray state = f.find("KEEP") == st::Success ? "KEEP:" + f.title() : "no KEEP";
    int many = 0;
    for (const QByteArray& code : f.codes()) {
        many += code.startsWith('K') && code != "KEEP" ? 1 : 0;
    }
    state += " K:" + QByteArray::number(many);
    state += f.find("COUNTER") == st::Success ? " COUNTER:" + f.title() : " no COUNTER";
    return state;
}

// Rows of kept before-images in a file; -1 when the file has no such table.
inline int keptImages(const QString& path) {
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

// Another record under the key of KEEP's before-image, with a new id, written straight into
// the file behind the engine's back (a program that does not hold keys, a file changed by hand).
inline void takeKeepBehindTheEnginesBack(const QString& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const char* sql =
        "INSERT INTO records(id, version, k0, k1, k2, data) SELECT (SELECT max(max(id), "
        "(SELECT user_version FROM pragma_user_version)) FROM records) + 1, 1, k0, k1, k2, "
        "substr(data, 1, 29) || CAST('intr' AS BLOB) || substr(data, 34) FROM btr_undo "
        "WHERE k0 = (SELECT k0 FROM btr_undo WHERE substr(data, 1, 4) = CAST('KEEP' AS BLOB))";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close_v2(db);
}

// From the first file commit of the next transaction over several files on, no file may grow,
// as on a disk that became full (SIGXFSZ ignored, so a write past the limit fails with EFBIG);
// `room` is the limit to give back once the disk has room again.
inline void diskFullAfterTheFirstCommit(const rlimit& room) {
    std::signal(SIGXFSZ, SIG_IGN);
    btr::RecordEngine::setCommitObserver(
        [committed = 0, room](btr::RecordEngine::CommitStep step) mutable {
            if (step == btr::RecordEngine::CommitStep::FileCommitted && ++committed == 1) {
                rlimit full = room;
                full.rlim_cur = 0;
                ::setrlimit(RLIMIT_FSIZE, &full);
            }
        });
}

// The pair as takeAway finds it, and as it leaves it.
inline QByteArray oldState(int many) {
    return "KEEP:keep K:" + QByteArray::number(many) + " COUNTER:0";
}
inline const QByteArray kNewState = "no KEEP K:0 COUNTER:1";

// The test binary again, as a child that plays `mode` of TxnChild.Act on the files `a` and `b`;
// `beforeStart` runs in the child before it starts, `program` is a copy of the binary.
class Writer : public testsupport::TestChild {
public:
    Writer(const QString& mode, const QString& a, const QString& b, int stop = 0,
           std::function<void()> beforeStart = {}, const QString& program = {})
        : TestChild(u"TxnChild.Act"_s,
                    {{QString::fromLatin1(kChildMode), mode},
                     {QString::fromLatin1(kChildFiles), a + u'\n' + b},
                     {QString::fromLatin1(kChildStop), QString::number(stop)}},
                    std::move(beforeStart), program) {}
};

// Has a child whose mode fails its second commit ("take-fail", "owner") take the records away:
// its first commit cannot be taken back on the full disk, so one undo waits.
inline void takeAwayLeavingAnUndo(Writer& owner) {
    ASSERT_EQ(owner.next(), "ready");
    owner.send("go");
    const QByteArray ended = owner.next();
    ASSERT_TRUE(ended.startsWith("ended ") && !ended.startsWith("ended 0 ")) << ended.data();
    ASSERT_TRUE(ended.endsWith(" pending 1")) << ended.data();
}

// The parts of TxnChild.Act that btrieve_undo_test.cpp plays: "station" opens the files itself,
// "owner" is given them open.
void startingStation(File& a, File& b, const QStringList& files);
void idleOwner(File& a, File& b);

class PairFixture : public testsupport::TestSiteFixture {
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
    // A fresh pair of files named after `name`: COUNTER at 0, KEEP and `many` records K... in
    // each. With `earlierB` the second one is a file of an earlier version, without the tables
    // of kept before-images, holding records of its own too.
    std::pair<QString, QString> takenPair(const QString& name, int many, bool earlierB = false) {
        const QString pathA = QDir(folder).filePath(name + u"A.bt6"_s);
        const QString pathB = QDir(folder).filePath(name + u"B.bt6"_s);
        EXPECT_EQ(create(pathA), st::Success);
        if (earlierB) {
            EXPECT_TRUE(QFile::copy(
                QStringLiteral(FEEDMILL_TEST_DATA) + u"/episodes_before_unique_ids.bt6"_s, pathB));
            EXPECT_TRUE(QFile::setPermissions(pathB, QFile::ReadOwner | QFile::WriteOwner));
        } else {
            EXPECT_EQ(create(pathB), st::Success);
        }
        for (const QString& path : {pathA, pathB}) {
            File f;
            EXPECT_EQ(f.open(path), st::Success);
            EXPECT_EQ(f.insert(record("COUNTER", "0")), st::Success);
            EXPECT_EQ(f.insert(record("KEEP", "keep")), st::Success);
            for (int k = 1; k <= many; ++k) {
                EXPECT_EQ(
                    f.insert(record("K" + QByteArray::number(k).rightJustified(7, '0'), "many")),
                    st::Success);
            }
        }
        btr::resetEngine();
        return {pathA, pathB};
    }
    QString folder;
    QString a;
    QString b;
};

} // namespace txntest

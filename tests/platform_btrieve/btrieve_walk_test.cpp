// Walks by get next while another process changes the file, reads of a key range in one read,
// records stored without their padding, files of the earlier layout, and deletions in one
// transaction cut short by a killed process.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "child_protocol.h"
#include "engine_file.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/file_spec.h"
#include "platform/win/ansi.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace btr = platform::btrieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

constexpr int kLength = 4000;

using enginetest::episodeSpec;
using enginetest::put;

// Shows: code (unique).
QByteArray showSpec() {
    const std::vector<btr::SegmentSpec> segments = {{1, 8, 2}};
    return btr::makeCreateBuffer(600, 4096, 1, segments);
}

QByteArray code(const char* prefix, int i) {
    return prefix + QByteArray::number(i).rightJustified(5, '0');
}

// Blank-padded texts, a NUL-filled tail, a description in the middle.
QByteArray walkEpisode(const QByteArray& id, const QByteArray& show, int order,
                       const QByteArray& title) {
    QByteArray record(kLength, '\0');
    put(record, 0, 8, id);
    put(record, 8, 8, show);
    put(record, 16, 5, QByteArray::number(order).rightJustified(5, '0'));
    put(record, 21, 8, "");
    put(record, 29, 60, title);
    put(record, 400, 2048, "Description de " + id);
    return record;
}

struct WalkFile : enginetest::EngineFile {
    WalkFile()
        : EngineFile(kLength) {}
};

// The stored sizes of a file's records, straight from the database.
std::vector<int> storedSizes(const QString& path) {
    std::vector<int> sizes;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(
        sqlite3_prepare_v2(db, "SELECT length(data) FROM records ORDER BY id", -1, &query, nullptr),
        SQLITE_OK);
    while (sqlite3_step(query) == SQLITE_ROW) {
        sizes.push_back(sqlite3_column_int(query, 0));
    }
    sqlite3_finalize(query);
    sqlite3_close_v2(db);
    return sizes;
}

constexpr char kWalkChildMode[] = "FEEDMILL_WALK_CHILD";
constexpr char kWalkChildFile[] = "FEEDMILL_WALK_FILE";
constexpr char kChildShows[] = "FEEDMILL_WALK_SHOWS";

class WalkChild : public testsupport::TestChild {
public:
    WalkChild(const QString& mode, const QString& file, const QString& shows = {})
        : TestChild(u"WalkChild.Act"_s, {{QString::fromLatin1(kWalkChildMode), mode},
                                         {QString::fromLatin1(kWalkChildFile), file},
                                         {QString::fromLatin1(kChildShows), shows}}) {}
};

class Walk : public testsupport::TestSiteFixture {
protected:
    QString path(const QString& name = u"VediA44.bt6"_s) const {
        const QString folder = site.native(u"C:\\Data\\"_s);
        QDir().mkpath(folder);
        return QDir(folder).filePath(name);
    }
};

// The file as the test knows it: each record under its key and its order of insertion, which is
// the order of duplicates.
struct Model {
    struct Entry {
        int64_t seq = 0;
        QByteArray record;
    };
    std::vector<Entry> entries;
    int64_t nextSeq = 1;

    static QByteArray keyOf(const QByteArray& record, int keyNumber) {
        return keyNumber == 0 ? record.left(8) : record.mid(8, 21);
    }
    void insert(const QByteArray& record) { entries.push_back({nextSeq++, record}); }
    Entry* find(const QByteArray& id) {
        for (Entry& e : entries) {
            if (e.record.left(8) == id) {
                return &e;
            }
        }
        return nullptr;
    }
    void remove(const QByteArray& id) {
        std::erase_if(entries, [&](const Entry& e) { return e.record.left(8) == id; });
    }
    // The record that follows (key, seq) in the key's order; null at the end.
    const Entry* after(int keyNumber, const QByteArray& key, int64_t seq) const {
        const Entry* best = nullptr;
        for (const Entry& e : entries) {
            const QByteArray k = keyOf(e.record, keyNumber);
            const bool later = keyNumber == 0 ? k > key : (k > key || (k == key && e.seq > seq));
            if (!later) {
                continue;
            }
            if (best == nullptr || k < keyOf(best->record, keyNumber) ||
                (k == keyOf(best->record, keyNumber) && e.seq < best->seq)) {
                best = &e;
            }
        }
        return best;
    }
    // The record that precedes (key, seq) in the key's order; null at the start.
    const Entry* before(int keyNumber, const QByteArray& key, int64_t seq) const {
        const Entry* best = nullptr;
        for (const Entry& e : entries) {
            const QByteArray k = keyOf(e.record, keyNumber);
            const bool earlier = keyNumber == 0 ? k < key : (k < key || (k == key && e.seq < seq));
            if (!earlier) {
                continue;
            }
            if (best == nullptr || k > keyOf(best->record, keyNumber) ||
                (k == keyOf(best->record, keyNumber) && e.seq > best->seq)) {
                best = &e;
            }
        }
        return best;
    }
    const Entry* neighbour(bool backwards, int keyNumber, const QByteArray& key,
                           int64_t seq) const {
        return backwards ? before(keyNumber, key, seq) : after(keyNumber, key, seq);
    }
};

} // namespace

// Runs only as the child of another test.
TEST(WalkChild, Act) {
    const QByteArray mode = qgetenv(kWalkChildMode);
    if (mode.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    const QString file = QString::fromLocal8Bit(qgetenv(kWalkChildFile));
    WalkFile f;
    ASSERT_EQ(f.open(file), st::Success);
    if (mode == "serve") {
        // One change a line: "ins <record in hex>", "upd <record in hex>", "del <code>".
        std::string line;
        while (std::getline(std::cin, line)) {
            const QByteArray request = QByteArray::fromStdString(line);
            const QByteArray what = request.left(3);
            const QByteArray arg = request.mid(4);
            int16_t result = st::Success;
            if (what == "ins") {
                result = f.insert(QByteArray::fromHex(arg));
            } else {
                const QByteArray id = what == "del" ? arg : QByteArray::fromHex(arg).left(8);
                result = f.get(op::GetEqual, 0, id);
                if (result == st::Success && what == "del") {
                    result = f.call(op::Delete, 0);
                } else if (result == st::Success) {
                    f.data = QByteArray::fromHex(arg);
                    f.length = kLength;
                    result = f.call(op::Update, 0);
                }
            }
            testsupport::sayToParent("done " + QByteArray::number(result));
        }
    } else if (mode == "delete-show") {
        // The show and its episodes in one transaction, telling each 50 episodes deleted.
        WalkFile shows;
        ASSERT_EQ(shows.open(QString::fromLocal8Bit(qgetenv(kChildShows))), st::Success);
        ASSERT_EQ(f.call(op::BeginTransaction), st::Success);
        ASSERT_EQ(shows.get(op::GetEqual, 0, "POD00001"), st::Success);
        ASSERT_EQ(shows.call(op::Delete, 0), st::Success);
        int deleted = 0;
        int16_t s = f.get(op::GetGreaterOrEqual, 1, "POD00001");
        while (s == st::Success && f.key.startsWith("POD00001")) {
            ASSERT_EQ(f.call(op::Delete, 1), st::Success);
            if (++deleted % 50 == 0) {
                testsupport::sayToParent("deleted " + QByteArray::number(deleted));
            }
            s = f.get(op::GetNext, 1);
        }
        testsupport::sayToParent("ending " + QByteArray::number(deleted));
        testsupport::sayToParent("ended " + QByteArray::number(f.call(op::EndTransaction)));
        std::string line;
        std::getline(std::cin, line);
    }
}

// A walk by get next, and one by get previous, on a unique key and on a key with duplicates,
// while another process and a second handle of this one insert, update and delete around the
// position: each record returned is the one that follows (precedes) the position in the file as
// it stands, never an older copy, never one skipped. Long runs without a change let the walk
// read ahead.
TEST_F(Walk, GetNextAndGetPreviousSeeEveryChangeOfAnotherProcess) {
    for (const bool backwards : {false, true}) {
        for (const int16_t keyNumber : {int16_t{0}, int16_t{1}}) {
            for (const quint32 sequence : {1u, 2u, 3u}) {
                SCOPED_TRACE(testing::Message() << (backwards ? "previous" : "next") << " key "
                                                << keyNumber << " sequence " << sequence);
                const QString file =
                    path(u"walk%1%2%3.bt6"_s.arg(keyNumber).arg(sequence).arg(int(backwards)));
                ASSERT_EQ(enginetest::createFile(file, episodeSpec()), st::Success);
                Model model;
                WalkFile walker;
                WalkFile other;
                ASSERT_EQ(walker.open(file), st::Success);
                ASSERT_EQ(other.open(file), st::Success);
                int made = 0;
                const auto fresh = [&](int show, int order) {
                    const QByteArray id = code("E", made++ * 10 + 5);
                    return walkEpisode(id, code("POD", show), order, "Titre " + id);
                };
                for (int i = 0; i < 120; ++i) {
                    const QByteArray record = fresh(i % 6, i / 6);
                    ASSERT_EQ(walker.insert(record), st::Success);
                    model.insert(record);
                }
                WalkChild child(u"serve"_s, file);
                QRandomGenerator random(sequence);
                const auto childDoes = [&](const QByteArray& request) {
                    child.send(request);
                    EXPECT_EQ(child.next(), "done 0") << request.left(20).constData();
                };

                ASSERT_EQ(walker.get(backwards ? op::GetLast : op::GetFirst, keyNumber),
                          st::Success);
                QByteArray key = Model::keyOf(walker.data.left(kLength), keyNumber);
                const Model::Entry* current = model.find(walker.data.left(8));
                ASSERT_NE(current, nullptr);
                int64_t seq = current->seq;
                int steps = 0;
                for (;;) {
                    ++steps;
                    const quint32 roll = random.bounded(100u);
                    const Model::Entry* next = model.neighbour(backwards, keyNumber, key, seq);
                    if (roll < 8) {
                        // A new record just after the position, or at the same key.
                        const QByteArray record =
                            fresh(static_cast<int>(random.bounded(6u)), 1000 + made);
                        QByteArray placed = record;
                        if (keyNumber == 1) {
                            placed.replace(8, 21, key);
                        }
                        childDoes("ins " + placed.toHex());
                        model.insert(placed);
                    } else if (roll < 14 && next != nullptr) {
                        // The next record changed: its new text must be what is read.
                        QByteArray record = next->record;
                        put(record, 400, 2048, "Chang\xe9 " + QByteArray::number(steps));
                        childDoes("upd " + record.toHex());
                        model.find(record.left(8))->record = record;
                    } else if (roll < 18 && next != nullptr) {
                        const QByteArray id = next->record.left(8);
                        childDoes("del " + id);
                        model.remove(id);
                    } else if (roll < 21 && next != nullptr && keyNumber == 1) {
                        // The next record moves behind the position.
                        QByteArray record = next->record;
                        put(record, 8, 8, backwards ? "POZ99999" : "POA00000");
                        childDoes("upd " + record.toHex());
                        model.find(record.left(8))->record = record;
                    } else if (roll < 24) {
                        // A second handle of this process inserts.
                        const QByteArray record = fresh(static_cast<int>(random.bounded(6u)), made);
                        ASSERT_EQ(other.insert(record), st::Success);
                        model.insert(record);
                    } else if (roll < 26 && model.find(walker.data.left(8)) != nullptr) {
                        // The walker itself updates the record it stands on.
                        QByteArray record = walker.data.left(kLength);
                        put(record, 29, 60, "Revu " + QByteArray::number(steps));
                        walker.data = record;
                        walker.length = kLength;
                        ASSERT_EQ(walker.call(op::Update, keyNumber), st::Success);
                        model.find(record.left(8))->record = record;
                    }
                    const Model::Entry* expected = model.neighbour(backwards, keyNumber, key, seq);
                    const int16_t s =
                        walker.get(backwards ? op::GetPrevious : op::GetNext, keyNumber);
                    if (expected == nullptr) {
                        EXPECT_EQ(s, st::EndOfFile) << "step " << steps;
                        break;
                    }
                    ASSERT_EQ(s, st::Success) << "step " << steps;
                    ASSERT_EQ(walker.data.left(kLength), expected->record)
                        << "step " << steps << ": read " << walker.data.left(8).constData()
                        << ", expected " << expected->record.left(8).constData();
                    key = Model::keyOf(expected->record, keyNumber);
                    seq = expected->seq;
                }
                EXPECT_GT(steps, 100);
                ASSERT_EQ(walker.close(), st::Success);
                ASSERT_EQ(other.close(), st::Success);
            }
        }
    }
}

// A key range read in one read hands over what get greater or equal then get next would, up to
// the end key, and leaves the file on the last record handed over.
TEST_F(Walk, KeyRangeReadMatchesGetNext) {
    ASSERT_EQ(enginetest::createFile(path(), episodeSpec()), st::Success);
    WalkFile f;
    ASSERT_EQ(f.open(path()), st::Success);
    for (int i = 0; i < 60; ++i) {
        const QByteArray title = (i % 2 == 0 ? "alpha " : "ALPHA ") + QByteArray::number(i);
        ASSERT_EQ(f.insert(walkEpisode(code("E", i), code("POD", i % 3), i, title)), st::Success);
    }
    struct Case {
        int16_t key;
        QByteArray start;
        QByteArray end;
        int stopAfter; // 0: read to the end of the range
    };
    const QByteArray low(60, '\0');
    const QByteArray high(60, '\xff');
    const std::vector<Case> cases = {
        {1, "POD00001", "POD00001" + high.left(13), 0},
        {1, "POD00001", "POD00001" + high.left(13), 4},
        {0, "E00010", "E00019" + high.left(2), 0},
        {0, "F", "G", 0},                                           // empty range
        {0, "E00055", high.left(8), 0},                             // to the end of the file
        {2, "alpha 1" + low.left(53), "alpha 2" + low.left(53), 0}, // case folded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.constData());
        const QByteArray start = c.start.leftJustified(255, '\0');
        const QByteArray end = c.end.leftJustified(255, '\0');
        // What the calls one by one give.
        QList<QByteArray> expected;
        int16_t s = f.get(op::GetGreaterOrEqual, c.key, start);
        while (s == st::Success) {
            const QByteArray k = f.key.left(c.key == 1 ? 21 : c.key == 0 ? 8 : 60);
            if (btr::searchValue(btr::parseFileSpec(episodeSpec())->keys[c.key], k) >
                btr::searchValue(btr::parseFileSpec(episodeSpec())->keys[c.key], end)) {
                break;
            }
            expected.append(f.data.left(kLength));
            s = f.get(op::GetNext, c.key);
        }
        QList<QByteArray> read;
        QList<QByteArray> keys;
        QList<int64_t> ids;
        ASSERT_EQ(btr::readKeyRange(f.pb, c.key, start, end,
                                    [&](const QByteArray& record, const QByteArray& key) {
                                        read.append(record);
                                        keys.append(key);
                                        ids.append(btr::currentRecordId(f.pb));
                                        return c.stopAfter == 0 || read.size() < c.stopAfter;
                                    }),
                  st::Success);
        if (c.stopAfter > 0) {
            ASSERT_EQ(read, expected.mid(0, c.stopAfter));
            // Get next goes on from the last record handed over.
            ASSERT_EQ(f.get(op::GetNext, c.key), st::Success);
            EXPECT_EQ(f.data.left(kLength), expected.at(c.stopAfter));
        } else {
            EXPECT_EQ(read, expected);
        }
        for (qsizetype i = 0; i < read.size(); ++i) {
            EXPECT_EQ(keys[i], c.key == 1   ? read[i].mid(8, 21)
                               : c.key == 0 ? read[i].left(8)
                                            : read[i].mid(29, 60));
        }
        // While a record is handed over it is the file's current one: its id is the one a read
        // of its code leaves.
        for (qsizetype i = 0; i < read.size(); ++i) {
            ASSERT_EQ(f.get(op::GetEqual, 0, read[i].left(8).leftJustified(255, '\0')),
                      st::Success);
            EXPECT_NE(ids[i], 0);
            EXPECT_EQ(ids[i], btr::currentRecordId(f.pb));
        }
    }
    EXPECT_EQ(btr::readKeyRange(f.pb, 0, "E", QByteArray(255, '\xff'),
                                [](const QByteArray&, const QByteArray&) { return true; }),
              st::KeyBufferTooShort);
    EXPECT_EQ(btr::readKeyRange(f.pb, 5, QByteArray(255, 0), QByteArray(255, '\xff'),
                                [](const QByteArray&, const QByteArray&) { return true; }),
              st::InvalidKeyNumber);
}

// A new file keeps each record without its trailing run of blanks or NULs, and gives every
// record back byte for byte, whatever it ends with.
TEST_F(Walk, RecordsComeBackWholeWhateverTheyEndWith) {
    ASSERT_EQ(enginetest::createFile(path(), episodeSpec()), st::Success);
    WalkFile f;
    ASSERT_EQ(f.open(path()), st::Success);
    const auto ending = [](const QByteArray& tail) {
        QByteArray record = walkEpisode(
            "E" + QByteArray::number(tail.size()).rightJustified(7, '0'), "POD00001", 1, "Fin");
        record.replace(kLength - tail.size(), tail.size(), tail);
        return record;
    };
    std::vector<QByteArray> records = {
        ending(QByteArray(3000, ' ')),         // blanks
        ending(QByteArray(3001, '\0')),        // NULs
        ending("x" + QByteArray(1, ' ')),      // one blank only
        ending("x " + QByteArray(2, '\0')),    // blank then NULs
        ending(QByteArray(3002, 'z')),         // no padding
        ending("\0 \0 " + QByteArray(9, ' ')), // mixed, then blanks
    };
    QByteArray allBlank(kLength, ' ');
    allBlank.replace(0, 8, "E9999999");
    records.push_back(allBlank);
    for (const QByteArray& record : records) {
        ASSERT_EQ(f.insert(record), st::Success);
    }
    const std::vector<int> sizes = storedSizes(path());
    ASSERT_EQ(sizes.size(), records.size());
    EXPECT_LT(sizes[0], 1100) << "blanks are not stored";
    EXPECT_LT(sizes[1], 1100) << "NULs are not stored";
    EXPECT_LT(sizes[6], 10);
    for (const QByteArray& record : records) {
        ASSERT_EQ(f.get(op::GetEqual, 0, record.left(8)), st::Success);
        EXPECT_EQ(f.data.left(kLength), record) << record.left(8).constData();
        // An update that changes only the tail comes back whole too.
        QByteArray changed = record;
        changed[kLength - 1] = changed[kLength - 1] == ' ' ? '\0' : ' ';
        f.data = changed;
        f.length = kLength;
        ASSERT_EQ(f.call(op::Update, 0), st::Success);
        ASSERT_EQ(f.get(op::GetEqual, 0, record.left(8)), st::Success);
        EXPECT_EQ(f.data.left(kLength), changed) << record.left(8).constData();
    }
    // A short room gets the record's beginning, as before.
    f.length = 10;
    ASSERT_EQ(f.call(op::GetFirst, 0), st::DataBufferTooShort);
    EXPECT_EQ(f.data.left(10), records[2].left(10));
}

// A file made before records were stored without their padding opens, reads, updates and walks
// as it did, and its records stay whole, as the programs that made it read them.
TEST_F(Walk, FileOfTheEarlierLayoutWorksAndStaysAsItWas) {
    const QString file = path();
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(FEEDMILL_TEST_DATA) + u"/episodes_before_unique_ids.bt6"_s, file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const std::vector<int> before = storedSizes(file);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(std::ranges::all_of(before, [](int size) { return size == kLength; }));

    WalkFile f;
    ASSERT_EQ(f.open(file), st::Success);
    QList<QByteArray> walked;
    for (int16_t s = f.get(op::GetFirst, 0); s == st::Success; s = f.get(op::GetNext, 0)) {
        walked.append(f.data.left(8));
    }
    EXPECT_EQ(walked, (QList<QByteArray>{"ART00001", "ART00002", "ART00003", "ART00004"}));
    ASSERT_EQ(f.get(op::GetEqual, 0, "ART00002"), st::Success);
    QByteArray record = f.data.left(kLength);
    put(record, 400, 100, "Revu");
    f.data = record;
    f.length = kLength;
    ASSERT_EQ(f.call(op::Update, 0), st::Success);
    ASSERT_EQ(f.insert(walkEpisode("ART00005", "POD00001", 5, "Nouveau")), st::Success);
    ASSERT_EQ(f.get(op::GetEqual, 0, "ART00002"), st::Success);
    EXPECT_EQ(f.data.left(kLength), record);
    walked.clear();
    for (int16_t s = f.get(op::GetLast, 0); s == st::Success; s = f.get(op::GetPrevious, 0)) {
        walked.prepend(f.data.left(8));
    }
    EXPECT_EQ(walked,
              (QList<QByteArray>{"ART00001", "ART00002", "ART00003", "ART00004", "ART00005"}));
    ASSERT_EQ(f.close(), st::Success);
    const std::vector<int> after = storedSizes(file);
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(std::ranges::all_of(after, [](int size) { return size == kLength; }));
    EXPECT_TRUE(btr::checkFileIntegrity(file));
}

// A show and its 500 episodes deleted in one transaction by a process killed at any point: once
// the transaction has ended all gone, and never part of a file's share.
TEST_F(Walk, ShowDeletedInOneTransactionIsWholeOrNothingAfterAKill) {
    const QString episodes = path();
    const QString shows = path(u"VediA40.bt6"_s);
    ASSERT_EQ(enginetest::createFile(episodes, episodeSpec()), st::Success);
    ASSERT_EQ(enginetest::createFile(shows, showSpec()), st::Success);
    const auto count = [&](int& showCount, int& episodeCount) {
        WalkFile e;
        WalkFile s;
        ASSERT_EQ(e.open(episodes), st::Success);
        ASSERT_EQ(s.open(shows), st::Success);
        s.data = QByteArray(600, ' ');
        s.length = 600;
        showCount = s.get(op::GetEqual, 0, "POD00001") == st::Success ? 1 : 0;
        episodeCount = 0;
        for (int16_t r = e.get(op::GetGreaterOrEqual, 1, "POD00001");
             r == st::Success && e.key.startsWith("POD00001"); r = e.get(op::GetNext, 1)) {
            ++episodeCount;
        }
        ASSERT_EQ(e.close(), st::Success);
        ASSERT_EQ(s.close(), st::Success);
    };
    int episodeCode = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        {
            WalkFile e;
            WalkFile s;
            ASSERT_EQ(e.open(episodes), st::Success);
            ASSERT_EQ(s.open(shows), st::Success);
            ASSERT_EQ(e.call(op::BeginTransaction), st::Success);
            QByteArray show(600, ' ');
            put(show, 0, 8, "POD00001");
            s.data = show;
            s.length = 600;
            ASSERT_EQ(s.call(op::Insert, 0), st::Success);
            for (int i = 0; i < 500; ++i) {
                ASSERT_EQ(e.insert(walkEpisode(code("E", episodeCode++), "POD00001", i, "Episode")),
                          st::Success);
            }
            ASSERT_EQ(e.call(op::EndTransaction), st::Success);
            ASSERT_EQ(e.close(), st::Success);
            ASSERT_EQ(s.close(), st::Success);
        }
        // Rounds 0 to 9 kill the child while it deletes, round 10 as it ends the transaction,
        // round 11 once it has ended it.
        const int killAfter = round;
        bool committed = false;
        {
            WalkChild child(u"delete-show"_s, episodes, shows);
            for (int heard = 0; heard <= killAfter; ++heard) {
                const QByteArray line = child.next();
                ASSERT_FALSE(line.isEmpty());
                if (line.startsWith("ended")) {
                    EXPECT_EQ(line, "ended 0");
                    committed = true;
                    break;
                }
            }
            child.process().kill();
            child.process().waitForFinished();
        }
        int showCount = -1;
        int episodeCount = -1;
        count(showCount, episodeCount);
        if (committed) {
            EXPECT_TRUE(showCount == 0 && episodeCount == 0) << showCount << " " << episodeCount;
        } else {
            // The end of a transaction commits file by file, and the child may reach it between
            // its last line and the kill: each file's share is whole, never part of it (the
            // program orders a show's delete so that a split never leaves an walkEpisode behind).
            EXPECT_TRUE(episodeCount == 0 || episodeCount == 500) << episodeCount;
            EXPECT_TRUE(showCount == 0 || showCount == 1) << showCount;
        }
        if (showCount == 1) {
            // Clear the show for the next round.
            WalkChild child(u"delete-show"_s, episodes, shows);
            QByteArray line;
            do {
                line = child.next();
                ASSERT_FALSE(line.isEmpty());
            } while (!line.startsWith("ended"));
            ASSERT_EQ(line, "ended 0");
        }
        EXPECT_TRUE(btr::checkFileIntegrity(episodes));
        EXPECT_TRUE(btr::checkFileIntegrity(shows));
    }
}

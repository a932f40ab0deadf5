// The record engine next to raw SQLite prepared statements on the same database file: the raw
// side opens the very file the engine created, so schema, indexes and pages are the same.
#include <QByteArray>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/file_spec.h"
#include "raw_sqlite.h"

namespace btr = platform::btrieve;

namespace {

constexpr int kRecords = 10000;
using benchraw::copyRecord;
using benchraw::kRecordLength;
using benchraw::Sqlite;

// Episodes: code (unique), show code + order + track (duplicates), title (case-insensitive).
QByteArray episodeSpec() {
    // The first two numbers of a segment are its position, counted from 1, and its length. The
    // keys thus cover offsets 0 to 7, 8 to 28 and 29 to 88 of the record, which is where episode()
    // writes and what RawInsert cuts out by hand.
    const platform::btrieve::SegmentSpec segments[] = {{1, 8, 2}, {9, 21, 3}, {30, 60, 1027}};
    return platform::btrieve::makeCreateBuffer(kRecordLength, 4096, 3, segments, 0);
}

// Number 42 gives "ART00042". Five digits keep the code at the 8 bytes of key 0 up to 99,999.
QByteArray code(int i) {
    return "ART" + QByteArray::number(i).rightJustified(5, '0');
}

// Record 1234 gets show "POD00034", order "00012" and title number (1234 * 7919) % 10000 = 2046.
// The 10,000 records thus fall into 100 shows of 100, and the multiplication scatters the titles,
// so key 2 does not follow the order of insertion.
QByteArray episode(const QByteArray& id, int i) {
    QByteArray record(kRecordLength, ' ');
    record.replace(0, 8, id);
    record.replace(8, 8, "POD" + QByteArray::number(i % 100).rightJustified(5, '0'));
    record.replace(16, 5, QByteArray::number(i / 100).rightJustified(5, '0'));
    record.replace(29, 14, "Titre \xe9pisode " + QByteArray::number((i * 7919) % kRecords));
    return record;
}

// One open file as the engine sees it: the position block keeps the place in the file between
// calls, so a get next works only on the same object that did the get first.
struct EngineFile {
    btr::PositionBlock pb{};
    QByteArray data = QByteArray(4008, '\0');
    QByteArray key = QByteArray(255, ' ');
    int32_t length = kRecordLength;

    // The data length goes both ways in a Btrieve call, so callers put kRecordLength back before
    // each read or insert.
    int16_t call(int16_t operation, int16_t keyNumber) {
        return BTRCALL(operation, pb, data, length, key, 255, keyNumber);
    }
};

// One file of 10,000 episodes, made once for the whole run.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::vector<QByteArray> randomCodes;

    Fixture() {
        path = QDir(dir.path()).filePath(QStringLiteral("VediA44.bt6"));
        btr::PositionBlock pb{};
        QByteArray spec = episodeSpec();
        int32_t length = 160;
        QByteArray name = path.toLocal8Bit() + ' ';
        if (BTRCALL(btr::op::Create, pb, spec, length, name, 255, 0) != 0) {
            std::abort();
        }
        EngineFile f = open();
        // One transaction around all the inserts spares a commit for each record.
        static_cast<void>(f.call(btr::op::BeginTransaction, 0));
        for (int i = 0; i < kRecords; ++i) {
            f.data = episode(code(i), i);
            f.length = kRecordLength;
            if (f.call(btr::op::Insert, 0) != 0) {
                std::abort();
            }
        }
        static_cast<void>(f.call(btr::op::EndTransaction, 0));
        // The fixed seed draws the same codes in each run. They all come from the range just
        // inserted, so a get equal that finds nothing is a failure.
        QRandomGenerator gen(7);
        for (int i = 0; i < 4096; ++i) {
            randomCodes.push_back(code(static_cast<int>(gen.bounded(kRecords))));
        }
    }

    EngineFile open() const {
        EngineFile f;
        QByteArray name = path.toLocal8Bit() + ' ';
        int32_t length = 0;
        QByteArray none;
        if (BTRCALL(btr::op::Open, f.pb, none, length, name, 255, 0) != 0) {
            std::abort();
        }
        return f;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Get equal on `count` codes drawn at random, from the `at`th on; false at the first failure.
bool engineGetEquals(EngineFile& f, size_t& at, int count) {
    const std::vector<QByteArray>& codes = fixture().randomCodes;
    for (int n = 0; n < count; ++n) {
        const QByteArray& id = codes[at++ % codes.size()];
        // Only the 8 bytes of key 0 are replaced; the buffer keeps its 255 bytes, the length given
        // in the call.
        std::memcpy(f.key.data(), id.constData(), 8);
        f.length = kRecordLength;
        if (f.call(btr::op::GetEqual, 0) != 0) {
            return false;
        }
        benchmark::DoNotOptimize(f.data.constData());
    }
    return true;
}

constexpr const char* kGetEqualSql = "SELECT id, version, data FROM records WHERE k0 = ?1";

bool rawGetEquals(sqlite3_stmt* get, QByteArray& data, size_t& at, int count) {
    const std::vector<QByteArray>& codes = fixture().randomCodes;
    for (int n = 0; n < count; ++n) {
        const QByteArray& id = codes[at++ % codes.size()];
        // SQLITE_STATIC makes SQLite use these bytes in place. They belong to the fixture's list,
        // which outlives the statement.
        sqlite3_bind_blob(get, 1, id.constData(), 8, SQLITE_STATIC);
        const bool found = sqlite3_step(get) == SQLITE_ROW;
        if (found) {
            // The copy must come before the reset, which ends the life of the column's memory.
            copyRecord(data, sqlite3_column_blob(get, 2), sqlite3_column_bytes(get, 2));
        }
        sqlite3_reset(get);
        if (!found) {
            return false;
        }
        benchmark::DoNotOptimize(data.constData());
    }
    return true;
}

// The whole file by get next on key 1; the number of records met.
int engineWalk(EngineFile& f) {
    int count = 0;
    f.length = kRecordLength;
    for (int16_t s = f.call(btr::op::GetFirst, 1); s == 0; s = f.call(btr::op::GetNext, 1)) {
        ++count;
        f.length = kRecordLength;
    }
    return count;
}

void EngineGetEqual(benchmark::State& state) {
    EngineFile f = fixture().open();
    size_t at = 0;
    for (auto _ : state) {
        if (!engineGetEquals(f, at, 1)) {
            state.SkipWithError("get equal failed");
        }
    }
}

void RawGetEqual(benchmark::State& state) {
    Sqlite db(fixture().path);
    sqlite3_stmt* get = db.prepare(kGetEqualSql);
    QByteArray data(4008, '\0');
    size_t at = 0;
    for (auto _ : state) {
        if (!rawGetEquals(get, data, at, 1)) {
            state.SkipWithError("select failed");
        }
    }
    sqlite3_finalize(get);
}

// Rounds of 1,000 get equals on each side in turn; the counters are microseconds a round.
void GetEqualSideBySide(benchmark::State& state) {
    constexpr int kRound = 1000;
    // The scale that turns the side-by-side times from milliseconds into microseconds. As a round
    // is 1,000 gets, 5,000 microseconds a round means 5 a get.
    constexpr double kMicroseconds = 1000.0;
    EngineFile f = fixture().open();
    Sqlite db(fixture().path);
    sqlite3_stmt* get = db.prepare(kGetEqualSql);
    QByteArray data(4008, '\0');
    // Each side has its own place in the list, starting at 0, so both look up the same codes in
    // the same order.
    size_t engineAt = 0;
    size_t rawAt = 0;
    benchraw::sideBySide(
        state, [&] { return engineGetEquals(f, engineAt, kRound); },
        [&] { return rawGetEquals(get, data, rawAt, kRound); }, kMicroseconds);
    sqlite3_finalize(get);
}

void EngineWalkKey1(benchmark::State& state) {
    EngineFile f = fixture().open();
    for (auto _ : state) {
        if (engineWalk(f) != kRecords) {
            state.SkipWithError("walk incomplete");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void RawWalkKey1(benchmark::State& state) {
    Sqlite db(fixture().path);
    sqlite3_stmt* walk = db.prepare(benchraw::kOpenCursorSql);
    QByteArray data(4008, '\0');
    for (auto _ : state) {
        if (benchraw::readAll(walk, data) != kRecords) {
            state.SkipWithError("walk incomplete");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    sqlite3_finalize(walk);
}

// The two walks in turn; the counters are milliseconds a walk.
void WalkKey1SideBySide(benchmark::State& state) {
    EngineFile f = fixture().open();
    Sqlite db(fixture().path);
    sqlite3_stmt* walk = db.prepare(benchraw::kOpenCursorSql);
    QByteArray data(4008, '\0');
    benchraw::sideBySide(
        state, [&] { return engineWalk(f) == kRecords; },
        [&] { return benchraw::readAll(walk, data) == kRecords; });
    sqlite3_finalize(walk);
}

// The same walk one record per statement, as a program that must see other processes' changes
// at every step reads: each step is its own read of the file.
void RawWalkKey1BySeeks(benchmark::State& state) {
    Sqlite db(fixture().path);
    sqlite3_stmt* first =
        db.prepare("SELECT id, version, k1, data FROM records ORDER BY k1, id LIMIT 1");
    // Key 1 allows duplicates, so the id must break ties. After (A, 1) the next row may be (A, 5);
    // a test on k1 alone would jump over it to the first B.
    sqlite3_stmt* next = db.prepare("SELECT id, version, k1, data FROM records "
                                    "WHERE (k1, id) > (?1, ?2) ORDER BY k1, id LIMIT 1");
    QByteArray data(4008, '\0');
    QByteArray key;
    for (auto _ : state) {
        int count = 0;
        // The first record has no predecessor to seek from, so it has a statement of its own;
        // after it the loop stays on `next`.
        sqlite3_stmt* statement = first;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            copyRecord(data, sqlite3_column_blob(statement, 3), sqlite3_column_bytes(statement, 3));
            benchmark::DoNotOptimize(data.constData());
            const int64_t id = sqlite3_column_int64(statement, 0);
            // The key is copied while the row is still current, and it lives outside the loop
            // because the static binding below reads it during the next step. The reset has to
            // come before the binding, as SQLite refuses to bind on a statement that is still
            // running.
            key = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 2)),
                             sqlite3_column_bytes(statement, 2));
            sqlite3_reset(statement);
            statement = next;
            sqlite3_bind_blob(next, 1, key.constData(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(next, 2, id);
            ++count;
        }
        // The step that found no row leaves the loop without a reset, so the statement is made
        // ready here for the next iteration.
        sqlite3_reset(statement);
        if (count != kRecords) {
            state.SkipWithError("walk incomplete");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    sqlite3_finalize(first);
    sqlite3_finalize(next);
}

void EngineInsert(benchmark::State& state) {
    EngineFile f = fixture().open();
    // Static, because the library may call this function several times to settle the iteration
    // count. Starting again from 100000 would repeat codes, which the unique key 0 refuses.
    static int next = 100000;
    for (auto _ : state) {
        const int i = next++;
        // Number 100000 gives "B0100000". The letter keeps these codes apart from the fixture's
        // "ART" ones and from the "C" ones of RawInsert.
        f.data = episode("B" + QByteArray::number(i).rightJustified(7, '0'), i);
        f.length = kRecordLength;
        if (f.call(btr::op::Insert, 0) != 0) {
            state.SkipWithError("insert failed");
        }
    }
}

void RawInsert(benchmark::State& state) {
    Sqlite db(fixture().path);
    sqlite3_stmt* insert =
        db.prepare("INSERT INTO records(version, k0, k1, k2, data) VALUES (1, ?1, ?2, ?3, ?4)");
    static int next = 100000;
    for (auto _ : state) {
        const int i = next++;
        const QByteArray record = episode("C" + QByteArray::number(i).rightJustified(7, '0'), i);
        // The raw side has to build the key columns itself. Key 2 ignores case, so its column gets
        // the title in capitals.
        QByteArray title = record.mid(29, 60).toUpper();
        sqlite3_bind_blob(insert, 1, record.constData(), 8, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, record.constData() + 8, 21, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 3, title.constData(), 60, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 4, record.constData(), kRecordLength, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            state.SkipWithError("insert failed");
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

} // namespace

BENCHMARK(EngineGetEqual);
BENCHMARK(RawGetEqual);
BENCHMARK(GetEqualSideBySide)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineWalkKey1)->Unit(benchmark::kMillisecond);
BENCHMARK(RawWalkKey1)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkKey1SideBySide)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(RawWalkKey1BySeeks)->Unit(benchmark::kMillisecond);
// The inserts are registered last, and benchmarks run in that order by default. Both add records
// to the shared file, after which a walk would meet more than kRecords and report itself
// incomplete.
BENCHMARK(EngineInsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawInsert)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

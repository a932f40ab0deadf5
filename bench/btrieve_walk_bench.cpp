// Walks, key-range reads, transactional deletes and the size of a station's episode file, the
// record engine beside raw SQLite on the very file the engine made. Each case builds its own base.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/file_spec.h"
#include "raw_sqlite.h"

namespace btr = platform::btrieve;

namespace {

using benchraw::kRecordLength;
using benchraw::Sqlite;
constexpr int kEpisodesPerShow = 500;
constexpr int kShowCodeWidth = 8;

// Episodes: code (unique), show code + order (duplicates), title (case-insensitive).
QByteArray episodeSpec() {
    // Positions count from 1: key 1 covers offsets 8 to 20, the 8 bytes of the show code and the 5
    // of the order. All episodes of a show therefore lie side by side on it.
    const btr::SegmentSpec segments[] = {{1, 8, 2}, {9, 13, 3}, {30, 60, 1027}};
    return btr::makeCreateBuffer(kRecordLength, 4096, 3, segments, 0);
}

QByteArray showCode(int show) {
    return "POD" + QByteArray::number(show).rightJustified(5, '0');
}

// An episode as a station holds it: short texts in wide blank-padded fields, a description of a
// few hundred characters in its 2,048, a few binary counters.
void put(QByteArray& record, int offset, const QByteArray& text) {
    std::memcpy(record.data() + offset, text.constData(), static_cast<size_t>(text.size()));
}

// With i = 1234, show 34 and order 6 the record gets code "E0001234", show "POD00034", order
// "00006", a description with 100 + 45658 % 400 = 158 letters x, and a duration of 1800 + 34 =
// 1834. The x part has at most 499 letters, so the description ends well before the counter at
// 2500.
QByteArray episode(int i, int show, int order) {
    QByteArray record(kRecordLength, ' ');
    put(record, 0, "E" + QByteArray::number(i).rightJustified(7, '0'));
    put(record, 8, showCode(show));
    put(record, 16, QByteArray::number(order).rightJustified(5, '0'));
    put(record, 29, "Titre \xe9pisode " + QByteArray::number((i * 7919) % 100000));
    QByteArray description = "Dans cet \xe9pisode, nous parlons de ";
    description += QByteArray(100 + (i * 37) % 400, 'x');
    put(record, 400, description);
    const int32_t duration = 1800 + i % 1200;
    std::memcpy(record.data() + 2500, &duration, sizeof duration);
    put(record, 2600, "2026-12-14");
    return record;
}

struct EngineFile {
    btr::PositionBlock pb{};
    QByteArray data = QByteArray(kRecordLength, '\0');
    QByteArray key = QByteArray(255, ' ');
    int32_t length = kRecordLength;

    int16_t call(int16_t operation, int16_t keyNumber) {
        // Set before each call, since a Btrieve call may return another length in it, and the next
        // read would then start from that value.
        length = kRecordLength;
        return BTRCALL(operation, pb, data, length, key, 255, keyNumber);
    }
};

EngineFile openEngine(const QString& path) {
    EngineFile f;
    QByteArray name = path.toLocal8Bit() + ' ';
    int32_t length = 0;
    QByteArray none;
    if (BTRCALL(btr::op::Open, f.pb, none, length, name, 255, 0) != 0) {
        std::abort();
    }
    return f;
}

// The status is ignored: the walks have been counted by then, and nothing more is read through
// this block.
void closeEngine(EngineFile& f) {
    static_cast<void>(f.call(btr::op::Close, 0));
}

// A file of `count` episodes, `perShow` a show, made through the engine.
struct Base {
    QTemporaryDir dir;
    QString path;
    int count = 0;

    explicit Base(int records, int perShow = 50)
        : count(records) {
        // The shows take turns: 10,000 records at 50 a show make 200 shows, and record 1234 goes
        // to show 34 with order 6. Neighbours on key 1 were thus inserted 200 records apart, so a
        // walk does not simply follow the order of insertion. `records` must be at least
        // `perShow`, or the remainder below would divide by zero.
        const int showCount = count / perShow;
        path = QDir(dir.path()).filePath(QStringLiteral("VediA44.bt6"));
        btr::PositionBlock pb{};
        QByteArray spec = episodeSpec();
        int32_t length = 160;
        QByteArray name = path.toLocal8Bit() + ' ';
        if (const int16_t s = BTRCALL(btr::op::Create, pb, spec, length, name, 255, 0); s != 0) {
            std::fprintf(stderr, "create: status %d\n", s);
            std::abort();
        }
        EngineFile f = openEngine(path);
        // A single transaction holds all the inserts, so that making the file does not cost a
        // commit for each record.
        static_cast<void>(f.call(btr::op::BeginTransaction, 0));
        for (int i = 0; i < count; ++i) {
            f.data = episode(i, i % showCount, i / showCount);
            if (const int16_t s = f.call(btr::op::Insert, 0); s != 0) {
                std::fprintf(stderr, "insert %d: status %d\n", i, s);
                std::abort();
            }
        }
        static_cast<void>(f.call(btr::op::EndTransaction, 0));
        closeEngine(f);
    }
};

// Each pair of sizes is built once, on first use, and kept until exit, so callers may hold the
// reference. The benchmarks that share these files only read them; the deletions work on a
// DeleteBase instead.
Base& base(int records, int perShow = 50) {
    static std::map<std::pair<int, int>, std::unique_ptr<Base>> bases;
    auto& made = bases[{records, perShow}];
    if (!made) {
        made = std::make_unique<Base>(records, perShow);
    }
    return *made;
}

// 100 shows of 500 episodes.
constexpr int kShowBase = 50000;
// 50,000 / 500 = 100, the number of different codes the show benchmarks go through before they
// start again.
constexpr int kShows = kShowBase / kEpisodesPerShow;

// The records met walking key 1 from its first by get next.
int walkByGetNext(EngineFile& f) {
    int count = 0;
    for (int16_t s = f.call(btr::op::GetFirst, 1); s == 0; s = f.call(btr::op::GetNext, 1)) {
        ++count;
    }
    return count;
}

void EngineWalkByGetNext(benchmark::State& state) {
    Base& b = base(static_cast<int>(state.range(0)));
    EngineFile f = openEngine(b.path);
    for (auto _ : state) {
        if (walkByGetNext(f) != b.count) {
            state.SkipWithError("walk incomplete");
        }
    }
    state.SetItemsProcessed(state.iterations() * b.count);
    closeEngine(f);
}

void EngineWalkByGetPrevious(benchmark::State& state) {
    Base& b = base(static_cast<int>(state.range(0)));
    EngineFile f = openEngine(b.path);
    for (auto _ : state) {
        int count = 0;
        // The mirror of walkByGetNext: it starts from the last record of key 1 and must meet the
        // same number of records.
        for (int16_t s = f.call(btr::op::GetLast, 1); s == 0; s = f.call(btr::op::GetPrevious, 1)) {
            ++count;
        }
        if (count != b.count) {
            state.SkipWithError("walk incomplete");
        }
    }
    state.SetItemsProcessed(state.iterations() * b.count);
    closeEngine(f);
}

void RawWalkOpenCursor(benchmark::State& state) {
    Base& b = base(static_cast<int>(state.range(0)));
    Sqlite db(b.path);
    sqlite3_stmt* walk = db.prepare(benchraw::kOpenCursorSql);
    QByteArray data(kRecordLength, '\0');
    for (auto _ : state) {
        if (benchraw::readAll(walk, data) != b.count) {
            state.SkipWithError("walk incomplete");
        }
    }
    state.SetItemsProcessed(state.iterations() * b.count);
    sqlite3_finalize(walk);
}

// The two walks in turn, in one run: the counters are each walk's fastest, in milliseconds.
void WalkSideBySide(benchmark::State& state) {
    Base& b = base(static_cast<int>(state.range(0)));
    EngineFile f = openEngine(b.path);
    Sqlite db(b.path);
    sqlite3_stmt* walk = db.prepare(benchraw::kOpenCursorSql);
    QByteArray data(kRecordLength, '\0');
    benchraw::sideBySide(
        state, [&] { return walkByGetNext(f) == b.count; },
        [&] { return benchraw::readAll(walk, data) == b.count; });
    sqlite3_finalize(walk);
    closeEngine(f);
}

// One show's 500 episodes on key 1, read as the engine's calls allow: get greater or equal on
// the show's code, then get next while the key stays in the show.
void EngineShowByGetNext(benchmark::State& state) {
    Base& b = base(kShowBase, kEpisodesPerShow);
    EngineFile f = openEngine(b.path);
    int show = 0;
    for (auto _ : state) {
        const QByteArray code = showCode(show++ % kShows);
        // The buffer still holds the key of the last record read. Zero bytes after the code sort
        // before any order digits, so the search lands on the show's first episode.
        f.key.fill('\0');
        std::memcpy(f.key.data(), code.constData(), kShowCodeWidth);
        int count = 0;
        for (int16_t s = f.call(btr::op::GetGreaterOrEqual, 1);
             s == 0 && std::memcmp(f.key.constData(), code.constData(), kShowCodeWidth) == 0;
             s = f.call(btr::op::GetNext, 1)) {
            ++count;
        }
        if (count != kEpisodesPerShow) {
            state.SkipWithError("show incomplete");
        }
    }
    closeEngine(f);
}

// The same show through the key range read: one read of the file for the whole range.
void EngineShowByRangeRead(benchmark::State& state) {
    Base& b = base(kShowBase, kEpisodesPerShow);
    EngineFile f = openEngine(b.path);
    QByteArray data(kRecordLength, '\0');
    int show = 0;
    for (auto _ : state) {
        const QByteArray code = showCode(show++ % kShows);
        // The bounds enclose every key that begins with the code: 8 bytes of code, then 247 zero
        // bytes for the start or 247 bytes of 0xff for the end.
        const QByteArray start = code.leftJustified(255, '\0');
        const QByteArray end = code + QByteArray(255 - kShowCodeWidth, '\xff');
        int count = 0;
        const int16_t s = btr::readKeyRange(
            f.pb, 1, start, end, [&](const QByteArray& record, const QByteArray&) {
                // Each record is copied out, so that the range read also pays for handing the data
                // over.
                std::memcpy(data.data(), record.constData(), kRecordLength);
                benchmark::DoNotOptimize(data.constData());
                ++count;
                return true;
            });
        if (s != 0 || count != kEpisodesPerShow) {
            state.SkipWithError("show incomplete");
        }
    }
    closeEngine(f);
}

void RawShowOneCursor(benchmark::State& state) {
    Base& b = base(kShowBase, kEpisodesPerShow);
    Sqlite db(b.path);
    sqlite3_stmt* range = db.prepare("SELECT id, version, k1, data FROM records "
                                     "WHERE k1 >= ?1 AND k1 < ?2 ORDER BY k1, id");
    QByteArray data(kRecordLength, '\0');
    int show = 0;
    for (auto _ : state) {
        const QByteArray code = showCode(show++ % kShows);
        // SQLite compares blobs byte by byte, and the byte after the code is an order digit, which
        // is below 0xff. "POD00001" up to but without "POD00001\xff" thus holds exactly show 1.
        const QByteArray end = code + '\xff';
        sqlite3_bind_blob(range, 1, code.constData(), kShowCodeWidth, SQLITE_TRANSIENT);
        sqlite3_bind_blob(range, 2, end.constData(), kShowCodeWidth + 1, SQLITE_TRANSIENT);
        if (benchraw::readAll(range, data) != kEpisodesPerShow) {
            state.SkipWithError("show incomplete");
        }
    }
    sqlite3_finalize(range);
}

// A show of 500 episodes put in a file of its own before each deletion, outside the timing.
struct DeleteBase {
    QTemporaryDir dir;
    QString path;
    QString templatePath; // made once; each run starts from a copy of it

    DeleteBase() {
        templatePath = QDir(dir.path()).filePath(QStringLiteral("template.bt6"));
        path = QDir(dir.path()).filePath(QStringLiteral("VediA44.bt6"));
        btr::PositionBlock pb{};
        QByteArray spec = episodeSpec();
        int32_t length = 160;
        QByteArray name = templatePath.toLocal8Bit() + ' ';
        if (BTRCALL(btr::op::Create, pb, spec, length, name, 255, 0) != 0) {
            std::abort();
        }
        EngineFile f = openEngine(templatePath);
        static_cast<void>(f.call(btr::op::BeginTransaction, 0));
        for (int i = 0; i < 2000; ++i) {
            // Four shows of 500: record 7 is show 3, order 1. The deletions take show 1, so other
            // shows lie on both sides of it on key 1.
            f.data = episode(i, i % 4, i / 4);
            if (f.call(btr::op::Insert, 0) != 0) {
                std::abort();
            }
        }
        static_cast<void>(f.call(btr::op::EndTransaction, 0));
        closeEngine(f);
        // One file, its journal folded in, so each copy stands alone.
        Sqlite db(templatePath);
        // Comes after closeEngine, because another connection still using the journal could keep
        // it from being emptied. fresh() copies only the main file, so whatever stayed in the
        // journal would be absent from the copies.
        sqlite3_exec(db.db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }

    // The old file must go first, as QFile::copy does not overwrite. The -wal and -shm files go
    // too, since they belong to the earlier database and not to the new copy. Callers must have
    // closed the file before.
    void fresh() const {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        if (!QFile::copy(templatePath, path)) {
            std::abort();
        }
    }
};

DeleteBase& deleteBase() {
    static DeleteBase b;
    return b;
}

void EngineDeleteShowInTransaction(benchmark::State& state) {
    const DeleteBase& b = deleteBase();
    for (auto _ : state) {
        // Copying and opening stay out of the time. The measured part runs from the begin to the
        // end of the transaction, so it includes the commit.
        state.PauseTiming();
        b.fresh();
        EngineFile f = openEngine(b.path);
        const QByteArray code = showCode(1);
        state.ResumeTiming();
        int count = 0;
        static_cast<void>(f.call(btr::op::BeginTransaction, 0));
        f.key.fill('\0');
        std::memcpy(f.key.data(), code.constData(), kShowCodeWidth);
        int16_t s = f.call(btr::op::GetGreaterOrEqual, 1);
        // After a delete the engine keeps its place on key 1, and the get next goes on from there
        // to the following episode. No new search is needed for each record.
        while (s == 0 && std::memcmp(f.key.constData(), code.constData(), kShowCodeWidth) == 0) {
            if (f.call(btr::op::Delete, 1) != 0) {
                state.SkipWithError("delete failed");
                break;
            }
            ++count;
            s = f.call(btr::op::GetNext, 1);
        }
        // Reached after a failed delete as well, so the transaction is ended before the file is
        // closed.
        if (f.call(btr::op::EndTransaction, 0) != 0 || count != kEpisodesPerShow) {
            state.SkipWithError("deletion incomplete");
        }
        state.PauseTiming();
        closeEngine(f);
        state.ResumeTiming();
    }
}

void RawDeleteShowInTransaction(benchmark::State& state) {
    const DeleteBase& b = deleteBase();
    for (auto _ : state) {
        state.PauseTiming();
        b.fresh();
        // Held by pointer so that the connection can be dropped at the end of the iteration,
        // before the next fresh() removes the file.
        auto db = std::make_unique<Sqlite>(b.path);
        sqlite3_stmt* remove = db->prepare("DELETE FROM records WHERE k1 >= ?1 AND k1 < ?2");
        const QByteArray code = showCode(1);
        const QByteArray end = code + '\xff';
        state.ResumeTiming();
        // IMMEDIATE takes the write lock at the start and not at the first change.
        sqlite3_exec(db->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_blob(remove, 1, code.constData(), kShowCodeWidth, SQLITE_TRANSIENT);
        sqlite3_bind_blob(remove, 2, end.constData(), kShowCodeWidth + 1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(remove);
        // Gives the rows of the latest finished change on this connection, so it is read before
        // any other statement could alter it.
        const int removed = sqlite3_changes(db->db);
        sqlite3_reset(remove);
        sqlite3_exec(db->db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_DONE || removed != kEpisodesPerShow) {
            state.SkipWithError("deletion incomplete");
        }
        state.PauseTiming();
        // The statement goes before its connection: SQLite does not fully close a database that
        // still has statements.
        sqlite3_finalize(remove);
        db.reset();
        state.ResumeTiming();
    }
}

// The bytes a file of 50,000 episodes takes once its journal is folded in; the time is the
// making of it.
void EpisodeFileSize(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<Base>(50000);
        {
            Sqlite db(b->path);
            // Moves the journal's pages into the main file; without it the size read below could
            // miss records that are still in the -wal file.
            sqlite3_exec(db.db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        }
        state.counters["bytes"] = static_cast<double>(QFileInfo(b->path).size());
        b.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(EngineWalkByGetNext)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineWalkByGetPrevious)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawWalkOpenCursor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkSideBySide)->Arg(10000)->Arg(100000)->MinTime(4)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineShowByGetNext)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineShowByRangeRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawShowOneCursor)->Unit(benchmark::kMicrosecond);
// The iteration count is fixed because each iteration also copies a whole file outside the timing.
// Left to itself the library would repeat until the short timed part filled its minimum, with far
// more time spent on the copies.
BENCHMARK(EngineDeleteShowInTransaction)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(RawDeleteShowInTransaction)->Unit(benchmark::kMicrosecond)->Iterations(20);
// Once is enough: the byte count is the result, and the same 50,000 records are built in each
// iteration.
BENCHMARK(EpisodeFileSize)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

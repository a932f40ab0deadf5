#pragma once

// What the record engine benchmarks compare it with: one raw SQLite connection on the same file,
// with the engine's own connection settings, and the record copy the engine makes.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstring>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace benchraw {

inline constexpr int kRecordLength = 4000;

struct Sqlite {
    sqlite3* db = nullptr;
    explicit Sqlite(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The engine's own connection settings, so only the layer differs.
        sqlite3_exec(db,
                     "PRAGMA synchronous = FULL; PRAGMA mmap_size = 268435456; "
                     "PRAGMA cache_size = -16384",
                     nullptr, nullptr, nullptr);
    }
    ~Sqlite() { sqlite3_close_v2(db); }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;
    sqlite3_stmt* prepare(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    }
};

// The record as the engine hands it over: the stored bytes, and a record stored without its
// trailing padding padded again with the byte that closes it.
inline void copyRecord(QByteArray& into, const void* blob, int bytes) {
    const auto* stored = static_cast<const char*>(blob);
    if (bytes >= kRecordLength) {
        std::memcpy(into.data(), stored, kRecordLength);
        return;
    }
    std::memcpy(into.data(), stored, static_cast<size_t>(bytes - 1));
    std::memset(into.data() + bytes - 1, stored[bytes - 1],
                static_cast<size_t>(kRecordLength - bytes + 1));
}

// The walk of key 1 by one open cursor, in the engine's order.
inline constexpr const char* kOpenCursorSql =
    "SELECT id, version, k1, data FROM records ORDER BY k1, id";

// Steps `statement` (id, version, key, data) to its end, each record copied out as a caller needs
// it, then resets it; the number of records met.
inline int readAll(sqlite3_stmt* statement, QByteArray& data) {
    int count = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        copyRecord(data, sqlite3_column_blob(statement, 3), sqlite3_column_bytes(statement, 3));
        benchmark::DoNotOptimize(data.constData());
        ++count;
    }
    sqlite3_reset(statement);
    return count;
}

// The engine's work and the raw reference in turn, each iteration, the first of them changing
// from one iteration to the next, so that a machine shared with other work slows both alike.
// Each callable does one round and answers whether it went as expected. The counters are each
// side's fastest round, in `unit`s of a millisecond (1 for milliseconds, 1000 for microseconds),
// and their ratio.
template <class Engine, class Raw>
void sideBySide(benchmark::State& state, Engine engine, Raw raw, double unit = 1.0) {
    using Clock = std::chrono::steady_clock;
    double engineBest = 1e300;
    double rawBest = 1e300;
    bool engineFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool isEngine = (turn == 0) == engineFirst;
            const auto start = Clock::now();
            const bool ok = isEngine ? engine() : raw();
            const double took =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count() * unit;
            if (!ok) {
                state.SkipWithError("round incomplete");
            }
            double& best = isEngine ? engineBest : rawBest;
            best = std::min(best, took);
        }
        engineFirst = !engineFirst;
    }
    state.counters["engine"] = engineBest;
    state.counters["raw"] = rawBest;
    state.counters["ratio"] = engineBest / rawBest;
}

} // namespace benchraw

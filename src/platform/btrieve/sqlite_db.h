#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::btrieve {

// The engine's status for an SQLite result code.
[[nodiscard]] int16_t statusOf(int sqliteCode);

// One prepared statement. Bound blobs are not copied: they must outlive the step that uses them,
// and every use ends with reset(), which the Use guard does.
class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* statement);

    bool isValid() const { return m_statement != nullptr; }
    void bindBlob(int index, const QByteArray& bytes);
    void bindInt64(int index, int64_t value);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    [[nodiscard]] int step();
    void reset();

    int64_t columnInt64(int column) const;
    const char* columnBlob(int column) const;
    int columnBytes(int column) const;

    // Resets the statement when the scope ends, whatever happened.
    class Use {
    public:
        explicit Use(Statement& statement)
            : m_statement(statement) {}
        ~Use() { m_statement.reset(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        Statement& m_statement;
    };

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

// One SQLite connection. Owns the handle; statements prepared from it must be destroyed first.
class Connection {
public:
    // Opens an existing database (never creates one unless `create`). Returns the SQLite code.
    [[nodiscard]] int open(const QString& nativePath, bool readOnly, bool create);
    [[nodiscard]] int exec(const char* sql);
    [[nodiscard]] int prepare(const QByteArray& sql, Statement& out);
    void setBusyTimeout(int milliseconds);
    int changes() const;
    int64_t lastInsertRowId() const;
    bool isOpen() const { return m_db != nullptr; }
    // The system's error number behind the last failure (kept when a failed open closed it).
    int lastSystemErrno() const;
    void close() { m_db.reset(); }
    // The SQLite handle, for what the wrapper's own files ask of it directly.
    sqlite3* handle() const { return m_db.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> m_db;
    int m_openErrno = 0;
};

} // namespace platform::btrieve

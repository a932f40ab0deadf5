/*
 * Wraps the SQLite C interface in two owning types. A Connection opens the database and prepares
 * Statements, which are bound, stepped, read by column and reset for the next use. Calls that can
 * fail return SQLite's own codes, and statusOf turns such a code into an engine status.
 */
#include "platform/btrieve/sqlite_db.h"

#include <sqlite3.h>

#include "platform/btrieve/btr_constants.h"

namespace platform::btrieve {

int16_t statusOf(int sqliteCode) {
    // The low byte is the primary code, so extended codes fall in with their family:
    // SQLITE_BUSY_SNAPSHOT, 517, gives 5, SQLITE_BUSY.
    switch (sqliteCode & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return status::Success;
    case SQLITE_BUSY:
        return status::FileLocked;
    case SQLITE_LOCKED:
        return status::RecordLocked;
    case SQLITE_CONSTRAINT:
        return status::DuplicateKey;
    case SQLITE_NOTADB:
        return status::NotABtrieveFile;
    case SQLITE_FULL:
        return status::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return status::AccessDenied;
    default:
        return status::IoError;
    }
}

Statement::Statement(sqlite3_stmt* statement)
    : m_statement(statement) {}

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

void Statement::bindBlob(int index, const QByteArray& bytes) {
    sqlite3_bind_blob(m_statement.get(), index, bytes.constData(), static_cast<int>(bytes.size()),
                      SQLITE_STATIC);
}

void Statement::bindInt64(int index, int64_t value) {
    sqlite3_bind_int64(m_statement.get(), index, value);
}

int Statement::step() {
    return sqlite3_step(m_statement.get());
}

void Statement::reset() {
    // The result only repeats the last step's error, so it is dropped. A reset keeps the bindings,
    // hence the separate clearing, which lets go of the pointers to the caller's blobs.
    sqlite3_reset(m_statement.get());
    sqlite3_clear_bindings(m_statement.get());
}

int64_t Statement::columnInt64(int column) const {
    return sqlite3_column_int64(m_statement.get(), column);
}

const char* Statement::columnBlob(int column) const {
    // The pointer holds only until the next step or reset, and is null for an empty blob, so take
    // the length from columnBytes.
    return static_cast<const char*>(sqlite3_column_blob(m_statement.get(), column));
}

int Statement::columnBytes(int column) const {
    return sqlite3_column_bytes(m_statement.get(), column);
}

void Connection::Closer::operator()(sqlite3* db) const {
    // With statements still open, this form puts off the real close until the last is finalized,
    // where sqlite3_close would refuse.
    sqlite3_close_v2(db);
}

int Connection::open(const QString& nativePath, bool readOnly, bool create) {
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    // One connection per open file, used only on its thread.
    flags |= SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(nativePath.toUtf8().constData(), &db, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, so it is owned before the result
    // is looked at. A connection opened earlier is closed here.
    m_db.reset(db);
    m_openErrno = 0;
    if (rc != SQLITE_OK) {
        // Read before the handle is released, as lastSystemErrno can no longer ask it afterwards.
        m_openErrno = db != nullptr ? sqlite3_system_errno(db) : 0;
        m_db.reset();
        return rc;
    }
    sqlite3_extended_result_codes(db, 0);
    return SQLITE_OK;
}

int Connection::exec(const char* sql) {
    return sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr);
}

int Connection::prepare(const QByteArray& sql, Statement& out) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(m_db.get(), sql.constData(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    // On an error the statement is null and `out` becomes invalid. Whatever `out` held before is
    // finalized either way.
    out = Statement(statement);
    return rc;
}

void Connection::setBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(m_db.get(), milliseconds);
}

int Connection::lastSystemErrno() const {
    return m_db ? sqlite3_system_errno(m_db.get()) : m_openErrno;
}

int Connection::changes() const {
    // Counts the rows of the last completed INSERT, UPDATE or DELETE; other statements leave the
    // number as it was.
    return sqlite3_changes(m_db.get());
}

int64_t Connection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db.get());
}

} // namespace platform::btrieve

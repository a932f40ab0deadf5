// The before-images that a file keeps for a transaction over several files: written inside the
// file's own commit, put back or dropped once the transaction's control file decides.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <vector>

#include <sqlite3.h>

#include "platform/btrieve/btr_file.h"
#include "platform/btrieve/txn_control.h"

namespace platform::btrieve {

namespace {

constexpr int kSnapshotBusyTimeoutMs = 100;

// ", k0, k1, ..." for the file's keys.
QByteArray keyColumns(const FileSpec& spec) {
    QByteArray columns;
    for (size_t k = 0; k < spec.keys.size(); ++k) {
        columns += ", k" + QByteArray::number(static_cast<int>(k));
    }
    return columns;
}

// Runs one statement whose ?1 is the transaction; the SQLite code, SQLITE_OK when it ran.
int runFor(Connection& db, const QByteArray& sql, int64_t transaction) {
    Statement statement;
    int rc = db.prepare(sql, statement);
    if (rc != SQLITE_OK) {
        return rc;
    }
    Statement::Use use(statement);
    statement.bindInt64(1, transaction);
    while ((rc = statement.step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Binds a column of a row read elsewhere, which stays valid until that statement moves on.
void bindColumn(Statement& into, int index, const Statement& from, int column) {
    into.bindBlob(index,
                  QByteArray::fromRawData(from.columnBlob(column), from.columnBytes(column)));
}

} // namespace

int16_t BtrFile::keepBeforeImages(int64_t transaction, const QString& controlPath) {
    changed();
    const QByteArray keys = keyColumns(m_spec);
    QByteArray keyTypes;
    for (size_t k = 0; k < m_spec.keys.size(); ++k) {
        keyTypes += ", k" + QByteArray::number(static_cast<int>(k)) + " BLOB";
    }
    // A row without a version is a record the transaction made.
    const QByteArray tables = "CREATE TABLE IF NOT EXISTS btr_txn(txn INTEGER PRIMARY KEY, "
                              "control BLOB NOT NULL);"
                              "CREATE TABLE IF NOT EXISTS btr_undo(txn INTEGER NOT NULL, "
                              "id INTEGER NOT NULL, version INTEGER" +
                              keyTypes + ", data BLOB, PRIMARY KEY (txn, id));";
    int rc = m_db.exec(tables.constData());
    if (rc != SQLITE_OK) {
        return statusOf(rc);
    }
    // Those of the transactions done before go in this commit.
    for (const int64_t done : m_doneImages) {
        for (const char* sql :
             {"DELETE FROM btr_undo WHERE txn = ?1", "DELETE FROM btr_txn WHERE txn = ?1"}) {
            rc = runFor(m_db, sql, done);
            if (rc != SQLITE_OK) {
                return statusOf(rc);
            }
        }
    }
    m_dropping = m_doneImages.size();
    {
        // Named from the file's folder, as every station reaches both the same way.
        const QByteArray control =
            QFileInfo(m_path).absoluteDir().relativeFilePath(controlPath).toUtf8();
        Statement note;
        rc = m_db.prepare("INSERT INTO btr_txn(txn, control) VALUES (?1, ?2)", note);
        if (rc != SQLITE_OK) {
            return statusOf(rc);
        }
        Statement::Use use(note);
        note.bindInt64(1, transaction);
        note.bindBlob(2, control);
        rc = note.step();
        if (rc != SQLITE_DONE) {
            return statusOf(rc);
        }
    }
    // The records as last committed: this connection holds the file's write lock, so they are
    // the records as they stood when the transaction began.
    Connection committed;
    rc = committed.open(m_path, true, false);
    if (rc != SQLITE_OK) {
        return statusOf(rc);
    }
    committed.setBusyTimeout(kSnapshotBusyTimeoutMs);
    Statement read;
    Statement keep;
    rc = committed.prepare("SELECT version" + keys + ", data FROM records WHERE id = ?1", read);
    if (rc == SQLITE_OK) {
        QByteArray values = "?1, ?2, ?3";
        for (size_t c = 0; c <= m_spec.keys.size(); ++c) {
            values += ", ?" + QByteArray::number(static_cast<int>(c) + 4);
        }
        rc = m_db.prepare("INSERT OR IGNORE INTO btr_undo(txn, id, version" + keys +
                              ", data) VALUES (" + values + ")",
                          keep);
    }
    if (rc != SQLITE_OK) {
        return statusOf(rc);
    }
    std::vector<int64_t> ids = m_touched;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const int columns = static_cast<int>(m_spec.keys.size()) + 1;
    for (const int64_t id : ids) {
        Statement::Use reading(read);
        Statement::Use keeping(keep);
        read.bindInt64(1, id);
        rc = read.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            return statusOf(rc);
        }
        keep.bindInt64(1, transaction);
        keep.bindInt64(2, id);
        if (rc == SQLITE_ROW) {
            keep.bindInt64(3, read.columnInt64(0));
            for (int c = 1; c <= columns; ++c) {
                bindColumn(keep, c + 3, read, c);
            }
        }
        rc = keep.step();
        if (rc != SQLITE_DONE) {
            return statusOf(rc);
        }
    }
    return status::Success;
}

int16_t BtrFile::settle(int64_t transaction, bool undo) {
    // A change of the file like any other: records read ahead before it are no longer sure.
    changed();
    int rc = m_db.exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        return statusOf(rc);
    }
    const auto run = [&]() -> int {
        if (undo) {
            const QByteArray keys = keyColumns(m_spec);
            // A record another process wrote since, under a key the transaction freed, stays.
            for (const QByteArray& sql :
                 {QByteArray("DELETE FROM records WHERE id IN "
                             "(SELECT id FROM btr_undo WHERE txn = ?1)"),
                  "INSERT OR IGNORE INTO records(id, version" + keys +
                      ", data) SELECT id, version" + keys +
                      ", data FROM btr_undo WHERE txn = ?1 AND version IS NOT NULL"}) {
                const int step = runFor(m_db, sql, transaction);
                if (step != SQLITE_OK) {
                    return step;
                }
            }
            // The ids of the records the transaction made are never given again.
            Statement made;
            int step = m_db.prepare("SELECT max(id) FROM btr_undo WHERE txn = ?1 AND "
                                    "version IS NULL AND id > (SELECT user_version FROM "
                                    "pragma_user_version)",
                                    made);
            if (step != SQLITE_OK) {
                return step;
            }
            Statement::Use use(made);
            made.bindInt64(1, transaction);
            step = made.step();
            if (step != SQLITE_ROW) {
                return step;
            }
            const int64_t highest = made.columnInt64(0);
            if (highest > 0 && highest <= std::numeric_limits<int32_t>::max()) {
                const QByteArray note = "PRAGMA user_version = " + QByteArray::number(highest);
                step = m_db.exec(note.constData());
                if (step != SQLITE_OK) {
                    return step;
                }
            }
        }
        for (const char* sql :
             {"DELETE FROM btr_undo WHERE txn = ?1", "DELETE FROM btr_txn WHERE txn = ?1"}) {
            const int step = runFor(m_db, sql, transaction);
            if (step != SQLITE_OK) {
                return step;
            }
        }
        return SQLITE_OK;
    };
    rc = run();
    if (rc == SQLITE_OK) {
        rc = m_db.exec("COMMIT");
    }
    if (rc != SQLITE_OK) {
        static_cast<void>(m_db.exec("ROLLBACK"));
        return statusOf(rc);
    }
    return status::Success;
}

bool BtrFile::dropDoneImages() {
    while (!m_doneImages.empty() && !m_inTransaction &&
           settle(m_doneImages.front(), false) == status::Success) {
        m_doneImages.erase(m_doneImages.begin());
    }
    return m_doneImages.empty();
}

int16_t BtrFile::recover() {
    struct Kept {
        int64_t transaction = 0;
        QString control;
    };
    std::vector<Kept> kept;
    {
        Statement list;
        int rc = m_db.prepare("SELECT txn, control FROM btr_txn", list);
        if (rc != SQLITE_OK) {
            return statusOf(rc);
        }
        Statement::Use use(list);
        while ((rc = list.step()) == SQLITE_ROW) {
            kept.push_back(
                {list.columnInt64(0), QString::fromUtf8(list.columnBlob(1), list.columnBytes(1))});
        }
        if (rc != SQLITE_DONE) {
            return statusOf(rc);
        }
    }
    const QDir folder = QFileInfo(m_path).absoluteDir();
    QStringList settled;
    for (const Kept& k : kept) {
        const TransactionControl::Outcome outcome =
            TransactionControl::outcomeOf(folder.absoluteFilePath(k.control), k.transaction);
        switch (outcome) {
        case TransactionControl::Outcome::OwnerRunning:
            // Its process is on the way to the decision, and settles the file itself.
            continue;
        case TransactionControl::Outcome::Unreadable:
            return status::TransactionControlFileIoError;
        case TransactionControl::Outcome::Done:
        case TransactionControl::Outcome::NotDone: {
            const int16_t result =
                settle(k.transaction, outcome == TransactionControl::Outcome::NotDone);
            if (result != status::Success) {
                return result;
            }
            settled.append(folder.absoluteFilePath(k.control));
            break;
        }
        }
    }
    // The control files of ended processes go once no file needs them.
    settled.removeDuplicates();
    for (const QString& control : std::as_const(settled)) {
        TransactionControl::removeIfUnneeded(control, &BtrFile::keepsImagesOf);
    }
    return status::Success;
}

bool BtrFile::keepsImagesOf(const QString& nativePath, int64_t transaction) {
    Connection db;
    if (db.open(nativePath, true, false) != SQLITE_OK) {
        return true;
    }
    db.setBusyTimeout(kSnapshotBusyTimeoutMs);
    Statement kept;
    const int rc = db.prepare("SELECT 1 FROM btr_txn WHERE txn = ?1", kept);
    if (rc != SQLITE_OK) {
        // A file that never took part in such a transaction has no table of them.
        Statement table;
        if (db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'btr_txn'",
                       table) != SQLITE_OK) {
            return true;
        }
        Statement::Use use(table);
        return table.step() != SQLITE_DONE;
    }
    Statement::Use use(kept);
    kept.bindInt64(1, transaction);
    return kept.step() != SQLITE_DONE;
}

} // namespace platform::btrieve

// The before-images that a file keeps for a transaction over several files: written inside the
// file's own commit, put back or dropped once the transaction's control file decides.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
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

int16_t BtrFile::settle(int64_t transaction, bool undo, int* notPutBack) {
    // A change of the file like any other: records read ahead before it are no longer sure.
    changed();
    keptChanged();
    if (notPutBack != nullptr) {
        *notPutBack = 0;
    }
    // Inside an open transaction of this connection the settling is part of it, and goes back
    // with it.
    const bool nested = m_inTransaction;
    // Another process's write of a moment is waited for, as an open waits; the calls' own
    // writes answer a lock at once (the call layer waits).
    if (!nested) {
        m_db.setBusyTimeout(kSnapshotBusyTimeoutMs);
    }
    int rc = m_db.exec(nested ? "SAVEPOINT btr_settle" : "BEGIN IMMEDIATE");
    if (!nested) {
        m_db.setBusyTimeout(0);
    }
    if (rc != SQLITE_OK) {
        return statusOf(rc);
    }
    int left = 0;
    const auto run = [&]() -> int {
        if (undo) {
            const QByteArray keys = keyColumns(m_spec);
            // A record another process wrote since, under a key the transaction freed, stays;
            // the before-image it keeps from going back stays too (below).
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
            {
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
            // Ids are never given twice, so a before-image whose id is not in the file now is
            // one that could not go back.
            Statement stayed;
            step = m_db.prepare("SELECT count(*) FROM btr_undo u WHERE txn = ?1 AND version IS "
                                "NOT NULL AND NOT EXISTS (SELECT 1 FROM records r WHERE r.id = "
                                "u.id)",
                                stayed);
            if (step != SQLITE_OK) {
                return step;
            }
            Statement::Use use(stayed);
            stayed.bindInt64(1, transaction);
            step = stayed.step();
            if (step != SQLITE_ROW) {
                return step;
            }
            left = static_cast<int>(stayed.columnInt64(0));
        }
        const char* const dropAll[] = {"DELETE FROM btr_undo WHERE txn = ?1",
                                       "DELETE FROM btr_txn WHERE txn = ?1"};
        // Only the before-images that went back (or whose records the transaction made) go;
        // the others, and the transaction's name, stay for a later try.
        const char* const dropPutBack[] = {"DELETE FROM btr_undo WHERE txn = ?1 AND (version IS "
                                           "NULL OR id IN (SELECT id FROM records))"};
        const std::span<const char* const> drops = left == 0
                                                       ? std::span<const char* const>(dropAll)
                                                       : std::span<const char* const>(dropPutBack);
        for (const char* sql : drops) {
            const int step = runFor(m_db, sql, transaction);
            if (step != SQLITE_OK) {
                return step;
            }
        }
        return SQLITE_OK;
    };
    rc = run();
    if (rc == SQLITE_OK) {
        rc = m_db.exec(nested ? "RELEASE btr_settle" : "COMMIT");
    }
    if (rc != SQLITE_OK) {
        if (nested) {
            static_cast<void>(m_db.exec("ROLLBACK TO btr_settle"));
            static_cast<void>(m_db.exec("RELEASE btr_settle"));
        } else {
            static_cast<void>(m_db.exec("ROLLBACK"));
        }
        return statusOf(rc);
    }
    if (notPutBack != nullptr) {
        *notPutBack = left;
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
    std::vector<KeptTransaction> kept;
    if (const int16_t listed = listKept(kept); listed != status::Success) {
        return listed;
    }
    QStringList settled;
    for (const KeptTransaction& k : kept) {
        const TransactionControl::Outcome outcome =
            TransactionControl::outcomeOf(k.control, k.transaction);
        int16_t result = status::Success;
        switch (outcome) {
        case TransactionControl::Outcome::OwnerRunning:
            // Its process is on the way to the decision, and settles the file itself.
            continue;
        case TransactionControl::Outcome::Unreadable:
            return status::TransactionControlFileIoError;
        case TransactionControl::Outcome::Done:
            result = settle(k.transaction, false);
            break;
        case TransactionControl::Outcome::NotDone:
            result = putBack(k.transaction);
            break;
        }
        if (result != status::Success) {
            return result;
        }
        settled.append(k.control);
    }
    // The control files of ended processes go once no file needs them.
    settled.removeDuplicates();
    for (const QString& control : std::as_const(settled)) {
        TransactionControl::removeIfUnneeded(control, &BtrFile::keepsImagesOf);
    }
    return status::Success;
}

int16_t BtrFile::listKept(std::vector<KeptTransaction>& kept) {
    kept.clear();
    if (!m_keepsImages) {
        // Another process's first transaction over several files may have made the table since
        // this file was opened.
        if (!m_keptTable.isValid()) {
            const int rc = m_db.prepare(
                "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'btr_txn'",
                m_keptTable);
            if (rc != SQLITE_OK) {
                return statusOf(rc);
            }
        }
        Statement::Use use(m_keptTable);
        const int rc = m_keptTable.step();
        if (rc == SQLITE_DONE) {
            return status::Success;
        }
        if (rc != SQLITE_ROW) {
            return statusOf(rc);
        }
        m_keepsImages = true;
    }
    if (!m_listKept.isValid()) {
        const int rc = m_db.prepare("SELECT txn, control FROM btr_txn", m_listKept);
        if (rc != SQLITE_OK) {
            return statusOf(rc);
        }
    }
    const QDir folder = QFileInfo(m_path).absoluteDir();
    Statement::Use use(m_listKept);
    int rc = SQLITE_OK;
    while ((rc = m_listKept.step()) == SQLITE_ROW) {
        kept.push_back({m_listKept.columnInt64(0),
                        folder.absoluteFilePath(QString::fromUtf8(m_listKept.columnBlob(1),
                                                                  m_listKept.columnBytes(1)))});
    }
    return rc == SQLITE_DONE ? status::Success : statusOf(rc);
}

int16_t BtrFile::putBack(int64_t transaction) {
    int notPutBack = 0;
    const int16_t result = settle(transaction, true, &notPutBack);
    if (result == status::Success && notPutBack > 0 && m_notPutBack.insert(transaction).second) {
        m_reportNotPutBack = true;
    }
    return result;
}

bool BtrFile::commitStamp(WalWatch::Header& stamp) {
    if (m_watch.watching()) {
        return m_watch.read(stamp);
    }
    // Counts the commits of other connections only; this one's own that matter to the kept
    // before-images mark the look as stale themselves (keptChanged).
    if (!m_dataVersion.isValid() &&
        m_db.prepare("PRAGMA data_version", m_dataVersion) != SQLITE_OK) {
        return false;
    }
    Statement::Use use(m_dataVersion);
    if (m_dataVersion.step() != SQLITE_ROW) {
        return false;
    }
    stamp.fill(0);
    const int64_t version = m_dataVersion.columnInt64(0);
    std::memcpy(stamp.data(), &version, sizeof version);
    return true;
}

int16_t BtrFile::settleEnded() {
    if (m_readOnly) {
        // A file that cannot be written leaves the transactions it keeps to the next writer.
        return status::Success;
    }
    const auto report = [this] {
        const bool due = m_reportNotPutBack;
        m_reportNotPutBack = false;
        return due ? status::UnrecoverableError : status::Success;
    };
    WalWatch::Header stamp{};
    const bool stamped = commitStamp(stamp);
    if (m_looked && stamped && stamp == m_lookedStamp) {
        // Nothing committed since the last look: only a process that had not decided may have
        // ended meanwhile.
        for (size_t u = 0; u < m_undecided.size();) {
            const KeptTransaction k = m_undecided[u];
            switch (TransactionControl::decisionOf(k.control, k.transaction)) {
            case TransactionControl::Decision::Undecided:
                ++u;
                continue;
            case TransactionControl::Decision::Unreadable:
                return status::TransactionControlFileIoError;
            case TransactionControl::Decision::Done:
                m_undecided.erase(m_undecided.begin() + static_cast<std::ptrdiff_t>(u));
                continue;
            case TransactionControl::Decision::Abandoned: {
                m_undecided.erase(m_undecided.begin() + static_cast<std::ptrdiff_t>(u));
                const int16_t result = putBack(k.transaction);
                if (result != status::Success) {
                    return result;
                }
                continue;
            }
            }
        }
        return report();
    }
    m_looked = false;
    m_undecided.clear();
    std::vector<KeptTransaction> kept;
    // Another process that opens or closes the file may hold its lock for a moment, which a
    // read meets too: waited for, as an open waits.
    m_db.setBusyTimeout(kSnapshotBusyTimeoutMs);
    const int16_t listed = listKept(kept);
    m_db.setBusyTimeout(0);
    if (listed != status::Success) {
        return listed;
    }
    bool settled = false;
    for (const KeptTransaction& k : kept) {
        if (m_notPutBack.contains(k.transaction)) {
            continue;
        }
        switch (TransactionControl::decisionOf(k.control, k.transaction)) {
        case TransactionControl::Decision::Done:
            // Its before-images only wait to be dropped, which the next open does.
            continue;
        case TransactionControl::Decision::Undecided:
            m_undecided.push_back(k);
            continue;
        case TransactionControl::Decision::Unreadable:
            m_undecided.clear();
            return status::TransactionControlFileIoError;
        case TransactionControl::Decision::Abandoned:
            if (const int16_t result = putBack(k.transaction); result != status::Success) {
                m_undecided.clear();
                return result;
            }
            settled = true;
            continue;
        }
    }
    // After its own commit of what went back the file is looked at once more.
    if (stamped && !settled) {
        m_looked = true;
        m_lookedStamp = stamp;
    }
    return report();
}

int16_t BtrFile::refuseHeldKeys(const char* record, int64_t exceptId) {
    if (m_undecided.empty()) {
        return status::Success;
    }
    for (size_t k = 0; k < m_spec.keys.size(); ++k) {
        if (m_spec.keys[k].duplicates) {
            continue;
        }
        Statement held;
        const QByteArray sql = "SELECT 1 FROM btr_undo WHERE txn = ?1 AND version IS NOT NULL "
                               "AND id <> ?2 AND k" +
                               QByteArray::number(static_cast<int>(k)) + " = ?3 LIMIT 1";
        const int rc = m_db.prepare(sql, held);
        if (rc != SQLITE_OK) {
            return statusOf(rc);
        }
        const QByteArray value = indexValue(m_spec.keys[k], record);
        for (const KeptTransaction& u : m_undecided) {
            Statement::Use use(held);
            held.bindInt64(1, u.transaction);
            held.bindInt64(2, exceptId);
            held.bindBlob(3, value);
            const int step = held.step();
            if (step == SQLITE_ROW) {
                return status::DuplicateKey;
            }
            if (step != SQLITE_DONE) {
                return statusOf(step);
            }
        }
    }
    return status::Success;
}

bool BtrFile::keyHeld(int key, const QByteArray& indexKey) {
    if (m_undecided.empty() || key < 0 || key >= static_cast<int>(m_spec.keys.size()) ||
        m_spec.keys[static_cast<size_t>(key)].duplicates) {
        return false;
    }
    Statement held;
    const QByteArray sql = "SELECT 1 FROM btr_undo WHERE txn = ?1 AND version IS NOT NULL AND k" +
                           QByteArray::number(key) + " = ?2 LIMIT 1";
    if (m_db.prepare(sql, held) != SQLITE_OK) {
        // Taken as held: a new code is then looked for further on.
        return true;
    }
    for (const KeptTransaction& u : m_undecided) {
        Statement::Use use(held);
        held.bindInt64(1, u.transaction);
        held.bindBlob(2, indexKey);
        if (held.step() != SQLITE_DONE) {
            return true;
        }
    }
    return false;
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

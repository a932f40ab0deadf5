#include "platform/btrieve/btr_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/txn_control.h"
#include "platform/win/site_group.h"

using namespace Qt::StringLiterals;

namespace platform::btrieve {

namespace {

// Marks the SQLite databases that are ours ("FMB6"); any other file answers status 30.
constexpr int32_t kApplicationId = 0x464D4236;
// A 4000-byte record and its keys fit one page: no overflow pages to follow.
constexpr int kSqlitePageSize = 8192;
// How long an open waits for another process that holds the file's locks for a moment.
constexpr qint64 kOpenWaitMs = 400;
constexpr int kOpenBusyTimeoutMs = 100;
constexpr unsigned long kOpenRetryMs = 5;

QByteArray keyColumn(int key) {
    return "k" + QByteArray::number(key);
}

QByteArray seekSql(Seek how, int key, bool duplicates) {
    const QByteArray k = keyColumn(key);
    const QByteArray select = "SELECT id, version, " + k + ", data FROM records ";
    const QByteArray up = " ORDER BY " + k + ", id LIMIT 1";
    const QByteArray down = " ORDER BY " + k + " DESC, id DESC LIMIT 1";
    switch (how) {
    case Seek::Equal:
        return select + "WHERE " + k + " = ?1" + up;
    case Seek::Greater:
        return select + "WHERE " + k + " > ?1" + up;
    case Seek::GreaterOrEqual:
        return select + "WHERE " + k + " >= ?1" + up;
    case Seek::Less:
        return select + "WHERE " + k + " < ?1" + down;
    case Seek::First:
        return select + up;
    case Seek::Last:
        return select + down;
    // The later (earlier) duplicates of the current value, in insertion order, then the next
    // (previous) value: one statement, so one read of the file, two index seeks.
    // Unique keys step to the neighbouring value. With duplicates, the later (earlier) records
    // of the same value come first, in insertion order: two index seeks on the key's index alone,
    // then one read of the record, all in one statement.
    case Seek::Next:
        if (!duplicates) {
            return select + "WHERE " + k + " > ?1" + up;
        }
        return select + "WHERE id = (SELECT id FROM (SELECT id FROM records WHERE " + k +
               " = ?1 AND id > ?2 ORDER BY id LIMIT 1) UNION ALL SELECT id FROM (SELECT id FROM "
               "records WHERE " +
               k + " > ?1" + up + ") LIMIT 1)";
    case Seek::Previous:
        if (!duplicates) {
            return select + "WHERE " + k + " < ?1" + down;
        }
        return select + "WHERE id = (SELECT id FROM (SELECT id FROM records WHERE " + k +
               " = ?1 AND id < ?2 ORDER BY id DESC LIMIT 1) UNION ALL SELECT id FROM (SELECT id "
               "FROM records WHERE " +
               k + " < ?1" + down + ") LIMIT 1)";
    case Seek::ById:
    case Seek::Count:
        break;
    }
    return select + "WHERE id = ?2";
}

QByteArray schemaSql(const FileSpec& spec) {
    QByteArray sql = "CREATE TABLE btr_spec(id INTEGER PRIMARY KEY CHECK (id = 1), "
                     "spec BLOB NOT NULL);"
                     "CREATE TABLE records(id INTEGER PRIMARY KEY, version INTEGER NOT NULL";
    for (size_t k = 0; k < spec.keys.size(); ++k) {
        sql += ", " + keyColumn(static_cast<int>(k)) + " BLOB NOT NULL";
    }
    sql += ", data BLOB NOT NULL);";
    // Files made from now on keep each record without its trailing padding; the table's presence
    // tells so. Older files, which lack it, go on being written whole.
    sql += "CREATE TABLE btr_packed_records(id INTEGER PRIMARY KEY);";
    for (size_t k = 0; k < spec.keys.size(); ++k) {
        const QByteArray column = keyColumn(static_cast<int>(k));
        sql += QByteArray(spec.keys[k].duplicates ? "CREATE INDEX " : "CREATE UNIQUE INDEX ") +
               "key_" + column + " ON records(" + column + ");";
    }
    return sql;
}

// Each show's FTP password lies in the records: a new file is for its owner and the stations'
// group (its folder's), never readable by all, whatever the process's mask and group. SQLite
// gives its journals the mode of the file they serve.
constexpr mode_t kNewFileMode = kSiteFileMode;

bool makeEmptyFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
        return false;
    }
    platform::win::shareWithGroup(fd, QFileInfo(path).absolutePath(), kNewFileMode);
    const bool narrowed = ::fchmod(fd, kNewFileMode) == 0;
    return ::close(fd) == 0 && narrowed;
}

// A file system with no room left: the journals of a file cannot be made beside it, which SQLite
// answers as an I/O error although the file itself is sound.
constexpr unsigned long long kLeastRoomBytes = 64 * 1024;

bool noRoomLeft(int systemErrno, const QString& nativePath) {
    if (systemErrno == ENOSPC || systemErrno == EDQUOT) {
        return true;
    }
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(QFileInfo(nativePath).absolutePath()).constData(), &fs) != 0) {
        return false;
    }
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kLeastRoomBytes;
}

// The journals that SQLite makes beside a file take their maker's own group: in a folder that
// does not give new files its group, a station of another user of the file's group could then
// not open the file while they are there. Ours get the file's group, as the control files of
// its transactions do; a process that may not give it leaves them as they are.
void giveJournalsTheFileGroup(const QString& nativePath) {
    struct stat record {};
    if (::stat(QFile::encodeName(nativePath).constData(), &record) != 0) {
        return;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        // By name, never through a descriptor of our own: closing one would drop SQLite's
        // locks on the file.
        const QByteArray journal = QFile::encodeName(nativePath + QString::fromLatin1(suffix));
        struct stat made {};
        if (::lstat(journal.constData(), &made) == 0 && S_ISREG(made.st_mode) &&
            made.st_uid == ::geteuid() && made.st_gid != record.st_gid) {
            static_cast<void>(::lchown(journal.constData(), static_cast<uid_t>(-1), record.st_gid));
        }
    }
}

// The empty database of a creation buffer, whole, at `path`. False on failure.
bool buildDatabase(const QString& path, const FileSpec& spec, const QByteArray& specBytes) {
    if (!makeEmptyFile(path)) {
        return false;
    }
    Connection db;
    if (db.open(path, false, true) != SQLITE_OK) {
        return false;
    }
    const QByteArray pragmas = "PRAGMA page_size = " + QByteArray::number(kSqlitePageSize) +
                               "; PRAGMA application_id = " + QByteArray::number(kApplicationId) +
                               ";";
    if (db.exec(pragmas.constData()) != SQLITE_OK || db.exec("BEGIN") != SQLITE_OK ||
        db.exec(schemaSql(spec).constData()) != SQLITE_OK) {
        return false;
    }
    Statement insert;
    if (db.prepare("INSERT INTO btr_spec(id, spec) VALUES (1, ?1)", insert) != SQLITE_OK) {
        return false;
    }
    insert.bindBlob(1, specBytes);
    const int rc = insert.step();
    insert = Statement();
    return rc == SQLITE_DONE && db.exec("COMMIT") == SQLITE_OK &&
           db.exec("PRAGMA journal_mode = WAL") == SQLITE_OK;
}

// A write-ahead log left without its database (the file was deleted after a crash) would be
// replayed into the new file of that name: it is renamed aside, never deleted.
void setAsideOrphanJournal(const QString& nativePath) {
    const QString wal = nativePath + u"-wal"_s;
    if (QFileInfo::exists(nativePath) || !QFileInfo::exists(wal)) {
        return;
    }
    const QString aside =
        wal + u".orphan-"_s + QString::number(QDateTime::currentMSecsSinceEpoch());
    static_cast<void>(QFile::rename(wal, aside));
}

// Copies bytes into a buffer, keeping its room when it has enough.
} // namespace

void copyInto(QByteArray& into, const char* bytes, int size) {
    into.resize(size);
    if (size > 0) {
        std::memcpy(into.data(), bytes, static_cast<size_t>(size));
    }
}

int16_t BtrFile::create(const QString& nativePath, const QByteArray& specBuffer) {
    if (specBuffer.size() < kCreateBufferSize) {
        return status::DataBufferTooShort;
    }
    const std::optional<FileSpec> spec = parseFileSpec(specBuffer);
    if (!spec) {
        return status::InvalidKeyPosition;
    }
    const QFileInfo target(nativePath);
    if (!target.dir().exists() || target.isDir()) {
        return status::CreateIoError;
    }
    if (target.exists()) {
        return status::FileExists;
    }
    // Built aside under a name of its own, then linked into place only if the name is still
    // free: another process's file, open or being built, is never replaced nor removed.
    const QString buildingPath = nativePath + u".creating-"_s +
                                 QString::number(QCoreApplication::applicationPid()) + u'-' +
                                 QString::number(QRandomGenerator::global()->generate64(), 36);
    // The name under construction goes whatever happens; once linked, the file lives on under
    // its real name.
    const auto removeBuilding = qScopeGuard([&buildingPath] { QFile::remove(buildingPath); });
    if (!buildDatabase(buildingPath, *spec, specBuffer.left(kCreateBufferSize))) {
        return status::CreateIoError;
    }
    setAsideOrphanJournal(nativePath);
    if (::link(QFile::encodeName(buildingPath).constData(),
               QFile::encodeName(nativePath).constData()) != 0) {
        return errno == EEXIST ? status::FileExists : status::CreateIoError;
    }
    return status::Success;
}

bool BtrFile::integrityCheck(const QString& nativePath) {
    Connection db;
    if (db.open(nativePath, true, false) != SQLITE_OK) {
        return false;
    }
    Statement check;
    if (db.prepare("PRAGMA integrity_check", check) != SQLITE_OK) {
        return false;
    }
    Statement::Use use(check);
    if (check.step() != SQLITE_ROW) {
        return false;
    }
    return QByteArray(check.columnBlob(0), check.columnBytes(0)) == "ok" &&
           check.step() == SQLITE_DONE;
}

int16_t BtrFile::open(const QString& nativePath, bool readOnly) {
    const QFileInfo info(nativePath);
    if (!info.exists() || info.isDir()) {
        return status::FileNotFound;
    }
    // Another process that is opening the file, or recovering it after a killed writer, holds
    // its locks for a moment: the open waits for it, within a bound, instead of failing.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int16_t result = openOnce(nativePath, readOnly);
        if ((result != status::FileLocked && result != status::RecordLocked) ||
            waited.elapsed() >= kOpenWaitMs) {
            return result;
        }
        m_db.close();
        QThread::msleep(kOpenRetryMs);
    }
}

int16_t BtrFile::openOnce(const QString& nativePath, bool readOnly) {
    // What a connection closed before mapped is gone with it.
    m_watch.stop();
    m_path = nativePath;
    m_readOnly = readOnly;
    m_looked = false;
    int rc = m_db.open(nativePath, readOnly, false);
    if (rc != SQLITE_OK) {
        if (noRoomLeft(m_db.lastSystemErrno(), nativePath)) {
            return status::DiskFull;
        }
        // The file is there (checked by the caller): one that cannot be opened is refused.
        return rc == SQLITE_CANTOPEN ? status::AccessDenied : statusOf(rc);
    }
    m_db.setBusyTimeout(kOpenBusyTimeoutMs);
    int16_t result = readSpec();
    if (!readOnly) {
        giveJournalsTheFileGroup(nativePath);
    }
    // A file that cannot be written leaves the transactions it keeps to the next writer.
    if (result == status::Success && m_keepsImages && !readOnly) {
        result = recover();
    }
    if (result == status::Success && m_walMode) {
        // Commits are watched from the open on: each call looks at the header (settleEnded).
        static_cast<void>(m_watch.watch(m_db.handle()));
    }
    if (result == status::Success && !readOnly) {
        // What processes killed beside it left and no file needs any more.
        TransactionControl::removeUnneededIn(QFileInfo(nativePath).absolutePath(),
                                             &BtrFile::keepsImagesOf);
    }
    if ((result == status::IoError || result == status::AccessDenied) &&
        noRoomLeft(m_db.lastSystemErrno(), nativePath)) {
        result = status::DiskFull;
    }
    // Every write is durable once it returns; no busy timeout for the calls: a locked file
    // answers at once, and the call layer waits and tries again.
    m_db.setBusyTimeout(0);
    return result;
}

int16_t BtrFile::readSpec() {
    int rc = SQLITE_OK;
    {
        // Read before any pragma that could write: a foreign file must stay as it is.
        Statement id;
        rc = m_db.prepare("PRAGMA application_id", id);
        if (rc != SQLITE_OK) {
            return statusOf(rc);
        }
        Statement::Use use(id);
        rc = id.step();
        if (rc != SQLITE_ROW) {
            return statusOf(rc);
        }
        if (id.columnInt64(0) != kApplicationId) {
            return status::NotABtrieveFile;
        }
    }
    {
        Statement specQuery;
        rc = m_db.prepare("SELECT spec FROM btr_spec WHERE id = 1", specQuery);
        if (rc != SQLITE_OK) {
            return rc == SQLITE_ERROR ? status::NotABtrieveFile : statusOf(rc);
        }
        Statement::Use use(specQuery);
        rc = specQuery.step();
        if (rc != SQLITE_ROW) {
            return rc == SQLITE_DONE ? status::NotABtrieveFile : statusOf(rc);
        }
        const QByteArray bytes(specQuery.columnBlob(0), specQuery.columnBytes(0));
        const std::optional<FileSpec> spec = parseFileSpec(bytes);
        if (!spec) {
            return status::NotABtrieveFile;
        }
        m_spec = *spec;
    }
    {
        // The tables that later versions add, each telling how the file is kept.
        Statement tables;
        rc = m_db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                          "name IN ('btr_packed_records', 'btr_txn')",
                          tables);
        if (rc != SQLITE_OK) {
            return statusOf(rc);
        }
        Statement::Use use(tables);
        m_packed = false;
        m_keepsImages = false;
        while ((rc = tables.step()) == SQLITE_ROW) {
            const QByteArray name(tables.columnBlob(0), tables.columnBytes(0));
            m_packed = m_packed || name == "btr_packed_records";
            m_keepsImages = m_keepsImages || name == "btr_txn";
        }
        if (rc != SQLITE_DONE) {
            return statusOf(rc);
        }
    }
    {
        // Records are read ahead only where commits can be watched: in write-ahead-log mode.
        Statement mode;
        rc = m_db.prepare("PRAGMA journal_mode", mode);
        if (rc != SQLITE_OK) {
            return statusOf(rc);
        }
        Statement::Use use(mode);
        rc = mode.step();
        if (rc != SQLITE_ROW) {
            return statusOf(rc);
        }
        m_walMode = QByteArray(mode.columnBlob(0), mode.columnBytes(0)).toLower() == "wal";
    }
    // Reads come from a memory map and a cache that holds the key indexes: each call is its own
    // read transaction, so the pages must stay close.
    rc = m_db.exec("PRAGMA synchronous = FULL; PRAGMA mmap_size = 268435456; "
                   "PRAGMA cache_size = -16384");
    if (rc != SQLITE_OK) {
        return statusOf(rc);
    }
    return prepareAll();
}

int16_t BtrFile::prepareAll() {
    const int keyCount = static_cast<int>(m_spec.keys.size());
    for (int how = 0; how < static_cast<int>(Seek::Count); ++how) {
        for (int k = 0; k < keyCount; ++k) {
            const int rc = m_db.prepare(
                seekSql(static_cast<Seek>(how), k, m_spec.keys[static_cast<size_t>(k)].duplicates),
                m_seek[static_cast<size_t>(how)][static_cast<size_t>(k)]);
            if (rc != SQLITE_OK) {
                return rc == SQLITE_ERROR ? status::NotABtrieveFile : statusOf(rc);
            }
        }
    }
    for (int k = 0; k < keyCount; ++k) {
        const QByteArray column = keyColumn(k);
        const QByteArray sql = "SELECT id, version, " + column + ", data FROM records WHERE " +
                               column + " >= ?1 AND " + column + " <= ?2 ORDER BY " + column +
                               ", id";
        const int rc = m_db.prepare(sql, m_range[static_cast<size_t>(k)]);
        if (rc != SQLITE_OK) {
            return rc == SQLITE_ERROR ? status::NotABtrieveFile : statusOf(rc);
        }
    }
    if (const int rc = prepareWalks(); rc != SQLITE_OK) {
        return rc == SQLITE_ERROR ? status::NotABtrieveFile : statusOf(rc);
    }
    // A new record takes an id above every id the file ever held: the header's user version
    // keeps the highest id deleted, so a process that still holds a deleted record's id and
    // version never meets another record under them.
    QByteArray insertSql = "INSERT INTO records(id, version, data";
    QByteArray values = "VALUES ((SELECT max(coalesce((SELECT max(id) FROM records), 0), "
                        "(SELECT user_version FROM pragma_user_version)) + 1), 1, ?1";
    QByteArray updateSql = "UPDATE records SET version = version + 1, data = ?1";
    for (int k = 0; k < keyCount; ++k) {
        const QByteArray parameter = "?" + QByteArray::number(k + 4);
        insertSql += ", " + keyColumn(k);
        values += ", " + parameter;
        updateSql += ", " + keyColumn(k) + " = " + parameter;
    }
    insertSql += ") " + values + ")";
    updateSql += " WHERE id = ?2 AND version = ?3";
    for (const auto& [sql, statement] :
         {std::pair{insertSql, &m_insert}, std::pair{updateSql, &m_update},
          std::pair{QByteArray("DELETE FROM records WHERE id = ?2 AND version = ?3"), &m_delete},
          std::pair{QByteArray("SELECT user_version FROM pragma_user_version"),
                    &m_highestDeleted}}) {
        const int rc = m_db.prepare(sql, *statement);
        if (rc != SQLITE_OK) {
            return rc == SQLITE_ERROR ? status::NotABtrieveFile : statusOf(rc);
        }
    }
    return status::Success;
}

int16_t BtrFile::seek(Seek how, int key, const QByteArray& indexKey, int64_t id, Found& found,
                      QByteArray& record, int32_t room, bool& truncated) {
    if (how == Seek::Next || how == Seek::Previous) {
        return seekStep(how == Seek::Previous, key, indexKey, id, found, record, room, truncated);
    }
    Statement& statement = m_seek[static_cast<size_t>(how)][static_cast<size_t>(key)];
    Statement::Use use(statement);
    if (how != Seek::First && how != Seek::Last && how != Seek::ById) {
        statement.bindBlob(1, indexKey);
    }
    if (how == Seek::Previous || how == Seek::ById) {
        statement.bindInt64(2, id);
    }
    const int rc = statement.step();
    if (rc == SQLITE_DONE) {
        return how == Seek::Equal ? status::KeyNotFound : status::EndOfFile;
    }
    if (rc != SQLITE_ROW) {
        return statusOf(rc);
    }
    found.id = statement.columnInt64(0);
    found.version = statement.columnInt64(1);
    found.indexKey = QByteArray(statement.columnBlob(2), statement.columnBytes(2));
    return hand(statement.columnBlob(3), statement.columnBytes(3), key, found, record, room,
                truncated);
}

int16_t BtrFile::hand(const char* stored, int32_t bytes, int key, Found& found, QByteArray& record,
                      int32_t room, bool& truncated) {
    const int32_t copied = std::min(std::max(room, 0), m_spec.recordLength);
    truncated = copied < m_spec.recordLength;
    // A whole record goes straight into the caller's buffer; a cut one is made whole aside.
    if (!truncated && record.size() < copied) {
        record.resize(copied);
    }
    if (truncated && m_unpacked.size() != m_spec.recordLength) {
        m_unpacked.resize(m_spec.recordLength);
    }
    char* whole = truncated ? m_unpacked.data() : record.data();
    if (!unpack(stored, bytes, whole)) {
        return status::IoError;
    }
    keyValueInto(m_spec.keys[static_cast<size_t>(key)], whole, found.rawKey);
    if (truncated) {
        if (record.size() < copied) {
            record.resize(copied);
        }
        std::memcpy(record.data(), whole, static_cast<size_t>(copied));
    }
    return status::Success;
}

int16_t BtrFile::scanRange(
    int key, const QByteArray& fromIndex, const QByteArray& toIndex, Found& last,
    const std::function<bool(const Found& found, const QByteArray& record)>& onRecord) {
    last = Found();
    Statement& statement = m_range[static_cast<size_t>(key)];
    Statement::Use use(statement);
    statement.bindBlob(1, fromIndex);
    statement.bindBlob(2, toIndex);
    QByteArray record(m_spec.recordLength, Qt::Uninitialized);
    // Two found records in turn for the whole range, their buffers used again: the one being
    // read, and the last one handed over, which is the file's place afterwards.
    std::array<Found, 2> rows;
    const Found* handed = nullptr;
    const auto end = [&](int16_t result) {
        if (handed != nullptr) {
            last = *handed;
        }
        return result;
    };
    for (size_t at = 0;; at ^= 1) {
        const int rc = statement.step();
        if (rc == SQLITE_DONE) {
            return end(status::Success);
        }
        if (rc != SQLITE_ROW) {
            return end(statusOf(rc));
        }
        Found& found = rows[at];
        found.id = statement.columnInt64(0);
        found.version = statement.columnInt64(1);
        copyInto(found.indexKey, statement.columnBlob(2), statement.columnBytes(2));
        bool truncated = false;
        const int16_t result = hand(statement.columnBlob(3), statement.columnBytes(3), key, found,
                                    record, m_spec.recordLength, truncated);
        if (result != status::Success) {
            return end(result);
        }
        handed = &found;
        if (!onRecord(found, record)) {
            return end(status::Success);
        }
    }
}

QByteArray BtrFile::pack(const char* record) const {
    const int32_t length = m_spec.recordLength;
    if (!m_packed || length == 0) {
        return QByteArray::fromRawData(record, length);
    }
    // The run of the last byte, when it is a blank or a NUL, is left out; that byte closes the
    // stored bytes so the record can be padded back exactly. A stored record shorter than the
    // record length is always one so shortened.
    const char pad = record[length - 1];
    if (pad != ' ' && pad != '\0') {
        return QByteArray::fromRawData(record, length);
    }
    int32_t kept = length - 1;
    while (kept > 0 && record[kept - 1] == pad) {
        --kept;
    }
    if (kept + 1 >= length) {
        return QByteArray::fromRawData(record, length);
    }
    QByteArray stored(kept + 1, Qt::Uninitialized);
    std::memcpy(stored.data(), record, static_cast<size_t>(kept));
    stored[kept] = pad;
    return stored;
}

bool BtrFile::unpack(const char* stored, int32_t bytes, char* record) const {
    const int32_t length = m_spec.recordLength;
    if (stored == nullptr && length > 0) {
        return false;
    }
    if (bytes >= length) {
        std::memcpy(record, stored, static_cast<size_t>(length));
        return true;
    }
    if (!m_packed || bytes < 1) {
        return false;
    }
    const int32_t kept = bytes - 1;
    std::memcpy(record, stored, static_cast<size_t>(kept));
    std::memset(record + kept, stored[kept], static_cast<size_t>(length - kept));
    return true;
}

void BtrFile::bindKeys(Statement& statement, int firstIndex, const char* record) {
    for (size_t k = 0; k < m_spec.keys.size(); ++k) {
        m_keyScratch[k] = indexValue(m_spec.keys[k], record);
        statement.bindBlob(firstIndex + static_cast<int>(k), m_keyScratch[k]);
    }
}

int16_t BtrFile::insert(const char* record, int64_t& id) {
    if (const int16_t held = refuseHeldKeys(record, 0); held != status::Success) {
        return held;
    }
    changed();
    Statement::Use use(m_insert);
    const QByteArray data = pack(record);
    m_insert.bindBlob(1, data);
    bindKeys(m_insert, 4, record);
    const int rc = m_insert.step();
    if (rc != SQLITE_DONE) {
        return statusOf(rc);
    }
    id = m_db.lastInsertRowId();
    if (m_inTransaction) {
        m_touched.push_back(id);
    }
    return status::Success;
}

int16_t BtrFile::update(int64_t id, int64_t version, const char* record) {
    if (const int16_t held = refuseHeldKeys(record, id); held != status::Success) {
        return held;
    }
    changed();
    Statement::Use use(m_update);
    const QByteArray data = pack(record);
    m_update.bindBlob(1, data);
    m_update.bindInt64(2, id);
    m_update.bindInt64(3, version);
    bindKeys(m_update, 4, record);
    const int rc = m_update.step();
    if (rc != SQLITE_DONE) {
        return statusOf(rc);
    }
    if (m_db.changes() != 1) {
        return status::Conflict;
    }
    if (m_inTransaction) {
        m_touched.push_back(id);
    }
    return status::Success;
}

int16_t BtrFile::remove(int64_t id, int64_t version) {
    changed();
    // The delete and the note of its id are one change of the file.
    int rc = m_db.exec("SAVEPOINT btr_delete");
    if (rc != SQLITE_OK) {
        return statusOf(rc);
    }
    int16_t result = removeAndNote(id, version);
    rc = result == status::Success ? m_db.exec("RELEASE btr_delete") : SQLITE_OK;
    if (result != status::Success || rc != SQLITE_OK) {
        static_cast<void>(m_db.exec("ROLLBACK TO btr_delete"));
        static_cast<void>(m_db.exec("RELEASE btr_delete"));
        result = result != status::Success ? result : statusOf(rc);
    }
    if (result == status::Success && m_inTransaction) {
        m_touched.push_back(id);
    }
    return result;
}

int16_t BtrFile::removeAndNote(int64_t id, int64_t version) {
    {
        Statement::Use use(m_delete);
        m_delete.bindInt64(2, id);
        m_delete.bindInt64(3, version);
        const int rc = m_delete.step();
        if (rc != SQLITE_DONE) {
            return statusOf(rc);
        }
        if (m_db.changes() != 1) {
            return status::Conflict;
        }
    }
    int64_t highest = 0;
    {
        Statement::Use use(m_highestDeleted);
        const int rc = m_highestDeleted.step();
        if (rc != SQLITE_ROW) {
            return statusOf(rc);
        }
        highest = m_highestDeleted.columnInt64(0);
    }
    // The header holds 32 bits; ids past them never occur in the suite's files.
    if (id <= highest || id > std::numeric_limits<int32_t>::max()) {
        return status::Success;
    }
    const QByteArray note = "PRAGMA user_version = " + QByteArray::number(id);
    return statusOf(m_db.exec(note.constData()));
}

int16_t BtrFile::begin() {
    changed();
    // IMMEDIATE takes the write lock now, so a locked file answers at the first write.
    const int rc = m_db.exec("BEGIN IMMEDIATE");
    m_inTransaction = rc == SQLITE_OK;
    m_touched.clear();
    m_dropping = 0;
    return statusOf(rc);
}

int16_t BtrFile::commit() {
    changed();
    const int rc = m_db.exec("COMMIT");
    if (rc == SQLITE_OK) {
        m_inTransaction = false;
        m_touched.clear();
        m_doneImages.erase(m_doneImages.begin(),
                           m_doneImages.begin() + static_cast<std::ptrdiff_t>(m_dropping));
        m_dropping = 0;
    }
    return statusOf(rc);
}

void BtrFile::rollback() {
    changed();
    // A transaction that put back records of an abandoned one takes that back too.
    keptChanged();
    static_cast<void>(m_db.exec("ROLLBACK"));
    m_inTransaction = false;
    m_touched.clear();
    m_dropping = 0;
}

} // namespace platform::btrieve

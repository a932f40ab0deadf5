// Get next and get previous: the records that follow the position are read a batch at a time
// and handed over from memory while no commit has come since, so a walk costs little more than
// one open cursor and holds no read transaction between calls.
#include <QByteArray>
#include <algorithm>
#include <cstring>

#include <sqlite3.h>

#include "platform/btrieve/btr_constants.h"
#include "platform/btrieve/btr_file.h"

namespace platform::btrieve {

namespace {

// A walk reads a few records at first, more as it goes on, so a get next that ends a search
// reads little more than itself.
constexpr int kFirstBatch = 4;
constexpr int kLargestBatch = 128;

} // namespace

int BtrFile::prepareWalks() {
    for (size_t k = 0; k < m_spec.keys.size(); ++k) {
        const QByteArray column = "k" + QByteArray::number(static_cast<int>(k));
        const QByteArray select = "SELECT id, version, " + column + ", data FROM records WHERE ";
        for (const bool backwards : {false, true}) {
            WalkStatements& walk = m_walks[backwards ? 1 : 0][k];
            // Two plain index ranges: one comparison of the pair (value, id) would be tested on
            // every record of the batch.
            const QByteArray sameValue =
                select + column + " = ?1 AND id " +
                (backwards ? "< ?2 ORDER BY id DESC" : "> ?2 ORDER BY id") + " LIMIT ?3";
            const QByteArray beyond = select + column +
                                      (backwards ? " < ?1 ORDER BY " : " > ?1 ORDER BY ") + column +
                                      (backwards ? " DESC, id DESC" : ", id") + " LIMIT ?3";
            for (const auto& [sql, statement] :
                 {std::pair{sameValue, &walk.sameValue}, std::pair{beyond, &walk.beyond}}) {
                if (const int rc = m_db.prepare(sql, *statement); rc != SQLITE_OK) {
                    return rc;
                }
            }
        }
    }
    return SQLITE_OK;
}

int16_t BtrFile::seekStep(bool backwards, int key, const QByteArray& indexKey, int64_t id,
                          Found& found, QByteArray& record, int32_t room, bool& truncated) {
    WalWatch::Header now{};
    const bool fresh = m_aheadKey == key && m_aheadBackwards == backwards &&
                       m_aheadChanges == m_changes && m_aheadAt < m_aheadCount &&
                       (m_aheadAt == 0 ? m_aheadFromId == id : m_ahead[m_aheadAt - 1].id == id) &&
                       m_watch.read(now) && now == m_aheadHeader;
    if (!fresh) {
        const int16_t result = readAhead(backwards, key, indexKey, id);
        if (result != status::Success) {
            return result;
        }
        if (m_aheadCount == 0) {
            return status::EndOfFile;
        }
    }
    const Ahead& next = m_ahead[m_aheadAt++];
    found.id = next.id;
    found.version = next.version;
    found.indexKey = next.indexKey;
    return hand(next.stored.constData(), static_cast<int32_t>(next.stored.size()), key, found,
                record, room, truncated);
}

int16_t BtrFile::readAhead(bool backwards, int key, const QByteArray& indexKey, int64_t id) {
    const bool goesOn = m_aheadKey == key && m_aheadBackwards == backwards &&
                        m_aheadAt == m_aheadCount && m_aheadCount > 0 &&
                        m_ahead[m_aheadCount - 1].id == id;
    m_aheadWant = goesOn ? std::min(m_aheadWant * 2, kLargestBatch) : kFirstBatch;
    m_aheadCount = 0;
    m_aheadAt = 0;
    m_aheadKey = -1;

    // The header before and after the reads: the same header means no commit came between, so
    // the records read are the file as that header tells it, although the two statements each
    // read in a transaction of their own.
    WalWatch::Header before{};
    WalWatch::Header after{};
    const bool watched = m_walMode && m_watch.read(before);
    const bool duplicates = m_spec.keys[static_cast<size_t>(key)].duplicates;
    if (watched) {
        WalkStatements& walk = m_walks[backwards ? 1 : 0][static_cast<size_t>(key)];
        const int want = m_aheadWant;
        int16_t result =
            duplicates ? readRows(walk.sameValue, indexKey, id, want) : status::Success;
        if (result == status::Success && static_cast<int>(m_aheadCount) < want) {
            result = readRows(walk.beyond, indexKey, id, want - static_cast<int>(m_aheadCount));
        }
        if (result != status::Success) {
            m_aheadCount = 0;
            return result;
        }
        if (m_watch.read(after) && after == before) {
            m_aheadKey = key;
            m_aheadBackwards = backwards;
            m_aheadFromId = id;
            m_aheadChanges = m_changes;
            m_aheadHeader = before;
            return status::Success;
        }
        m_aheadCount = 0;
    }
    // Unwatched, or a commit came between the reads: the one next record, in one statement.
    const int16_t result =
        readRows(m_seek[static_cast<size_t>(backwards ? Seek::Previous : Seek::Next)]
                       [static_cast<size_t>(key)],
                 indexKey, duplicates ? id : -1, 0);
    if (m_walMode && !m_watch.watching()) {
        // The first walk maps the log's index: from the next get next on, records come a batch
        // at a time.
        static_cast<void>(m_watch.watch(m_db.handle()));
    }
    return result;
}

int16_t BtrFile::readRows(Statement& statement, const QByteArray& indexKey, int64_t id, int limit) {
    Statement::Use use(statement);
    statement.bindBlob(1, indexKey);
    if (id >= 0) {
        statement.bindInt64(2, id);
    }
    if (limit > 0) {
        statement.bindInt64(3, limit);
    }
    for (;;) {
        const int rc = statement.step();
        if (rc == SQLITE_DONE) {
            return status::Success;
        }
        if (rc != SQLITE_ROW) {
            return statusOf(rc);
        }
        if (m_aheadCount == m_ahead.size()) {
            m_ahead.emplace_back();
        }
        // The buffers of the last batch are used again: no allocation once the walk runs.
        Ahead& row = m_ahead[m_aheadCount++];
        row.id = statement.columnInt64(0);
        row.version = statement.columnInt64(1);
        // The bytes as stored: a record padded back only when handed over lands in the caller's
        // buffer, which stays in the processor's cache, and a padded record is short here.
        copyInto(row.indexKey, statement.columnBlob(2), statement.columnBytes(2));
        copyInto(row.stored, statement.columnBlob(3), statement.columnBytes(3));
    }
}

} // namespace platform::btrieve

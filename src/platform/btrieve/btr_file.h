#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "platform/btrieve/file_spec.h"
#include "platform/btrieve/sqlite_db.h"
#include "platform/btrieve/wal_watch.h"

namespace platform::btrieve {

enum class Seek { Equal, Greater, GreaterOrEqual, Less, First, Last, Next, Previous, ById, Count };

// A record found by a seek: where it is, its change counter, and its keys.
struct Found {
    int64_t id = 0;
    int64_t version = 0;
    QByteArray indexKey; // the bytes the key orders by (folded)
    QByteArray rawKey;   // the key as stored in the record
};

// `size` bytes from `bytes` into `into`, whose buffer is used again when large enough.
void copyInto(QByteArray& into, const char* bytes, int size);

// One ".bt6" file: an SQLite database holding the creation buffer and the records, each record
// with its change counter and one indexed column per key. Statements are prepared once per file.
class BtrFile {
public:
    // Makes an empty file from a creation buffer; status 59 when a file of that name exists,
    // which is then left as it is.
    [[nodiscard]] static int16_t create(const QString& nativePath, const QByteArray& specBuffer);
    // Runs SQLite's own consistency check; true when the file is sound.
    [[nodiscard]] static bool integrityCheck(const QString& nativePath);

    [[nodiscard]] int16_t open(const QString& nativePath, bool readOnly);
    const FileSpec& spec() const { return m_spec; }

    // Finds a record by key `key` and copies at most `room` bytes of it into `record`.
    // `truncated` tells whether the record was longer than the room.
    [[nodiscard]] int16_t seek(Seek how, int key, const QByteArray& indexKey, int64_t id,
                               Found& found, QByteArray& record, int32_t room, bool& truncated);
    // Every record whose key `key` lies from `fromIndex` to `toIndex` (index forms), in the key's
    // order, in one read of the file. `onRecord` gets each one whole and answers whether to go
    // on; `last` is the last record handed over (id 0 when none).
    [[nodiscard]] int16_t
    scanRange(int key, const QByteArray& fromIndex, const QByteArray& toIndex, Found& last,
              const std::function<bool(const Found& found, const QByteArray& record)>& onRecord);
    [[nodiscard]] int16_t insert(const char* record, int64_t& id);
    // Writes only when the record still carries `version`; status 80 otherwise, also when it
    // was deleted meanwhile, since ids are never given twice.
    [[nodiscard]] int16_t update(int64_t id, int64_t version, const char* record);
    [[nodiscard]] int16_t remove(int64_t id, int64_t version);

    [[nodiscard]] int16_t begin();
    [[nodiscard]] int16_t commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Whether the open transaction changed a record of this file.
    bool wroteInTransaction() const { return !m_touched.empty(); }
    const QString& path() const { return m_path; }

    // For a transaction over several files (see engine_commit.cpp). Keeps, inside the open
    // transaction, the before-image of each record it changed, under transaction `transaction`
    // whose control file is `controlPath`.
    [[nodiscard]] int16_t keepBeforeImages(int64_t transaction, const QString& controlPath);
    // Puts the before-images of `transaction` back when `undo`, then drops them, in one commit
    // of the file (inside the open transaction when there is one). A record that cannot go back
    // (another took its key meanwhile) keeps its before-image and the transaction stays named:
    // `notPutBack` counts them.
    [[nodiscard]] int16_t settle(int64_t transaction, bool undo, int* notPutBack = nullptr);
    // Before any read or write of the file: puts back the records of the transactions over
    // several files whose process ended without deciding them, so no caller works on a
    // transaction half done. Cheap while no process committed to the file since the last look:
    // one read of the log's header. Status 19, once, for a transaction whose records could not
    // all go back (their before-images stay).
    [[nodiscard]] int16_t settleEnded();
    // Status 5 when a record with these keys would take a unique key that a before-image of a
    // transaction not decided yet keeps (the record is that key's until its process decides),
    // `exceptId` being the record the write replaces; 0 when the keys are free of that.
    [[nodiscard]] int16_t refuseHeldKeys(const char* record, int64_t exceptId);
    // Whether such a before-image keeps the value `indexKey` of unique key `key`.
    [[nodiscard]] bool keyHeld(int key, const QByteArray& indexKey);
    // `transaction` is done: its before-images go with the next transaction over several files
    // that writes the file, inside its commit, or when the file is let go.
    void keepUntilLater(int64_t transaction) { m_doneImages.push_back(transaction); }
    // Drops the before-images of the transactions done; true when none is left.
    [[nodiscard]] bool dropDoneImages();
    // Whether the file at a path may still keep before-images of `transaction`: true unless it
    // could be read and holds none.
    [[nodiscard]] static bool keepsImagesOf(const QString& nativePath, int64_t transaction);

private:
    [[nodiscard]] int16_t openOnce(const QString& nativePath, bool readOnly);
    [[nodiscard]] int16_t readSpec();
    // Settles the transactions whose before-images the file keeps and whose process ended.
    [[nodiscard]] int16_t recover();
    // A transaction named in the file's table of kept before-images, with its control file.
    struct KeptTransaction {
        int64_t transaction = 0;
        QString control; // absolute path
    };
    // The transactions whose before-images the file keeps (none when it has no such table).
    [[nodiscard]] int16_t listKept(std::vector<KeptTransaction>& kept);
    // Puts back the records of an abandoned transaction; one that cannot all go back is noted
    // for a report and not tried again by this process.
    [[nodiscard]] int16_t putBack(int64_t transaction);
    // An identity of the file's last commit by any process: the log's header, or SQLite's
    // count of other connections' commits where the log cannot be watched.
    [[nodiscard]] bool commitStamp(WalWatch::Header& stamp);
    // The kept before-images may have changed through this connection: look again.
    void keptChanged() { m_looked = false; }
    [[nodiscard]] int16_t prepareAll();
    [[nodiscard]] int16_t removeAndNote(int64_t id, int64_t version);
    // Get next, or get previous when `backwards`, from the records read ahead.
    [[nodiscard]] int16_t seekStep(bool backwards, int key, const QByteArray& indexKey, int64_t id,
                                   Found& found, QByteArray& record, int32_t room, bool& truncated);
    [[nodiscard]] int16_t readAhead(bool backwards, int key, const QByteArray& indexKey,
                                    int64_t id);
    // Appends the rows of a walk's statement to the records read ahead: `id` binds ?2 unless
    // negative, `limit` binds ?3 when positive.
    [[nodiscard]] int16_t readRows(Statement& statement, const QByteArray& indexKey, int64_t id,
                                   int limit);
    // SQLite's code, SQLITE_OK when every walk statement is ready (see btr_file_walk.cpp).
    [[nodiscard]] int prepareWalks();
    [[nodiscard]] int16_t hand(const char* stored, int32_t bytes, int key, Found& found,
                               QByteArray& record, int32_t room, bool& truncated);
    // Any change made through this file's connection: records read ahead are no longer sure.
    void changed() { ++m_changes; }
    void bindKeys(Statement& statement, int firstIndex, const char* record);
    // The bytes a record is stored as, and back: see btr_file.cpp.
    [[nodiscard]] QByteArray pack(const char* record) const;
    [[nodiscard]] bool unpack(const char* stored, int32_t bytes, char* record) const;

    Connection m_db;
    FileSpec m_spec;
    std::array<std::array<Statement, kMaxKeys>, static_cast<size_t>(Seek::Count)> m_seek;
    Statement m_insert;
    Statement m_update;
    Statement m_delete;
    Statement m_highestDeleted;
    std::array<QByteArray, kMaxKeys> m_keyScratch;
    QByteArray m_unpacked;

    // Records read ahead for get next (get previous): those that follow (precede) the position
    // in the key's order, as they stood when the log's header was `m_aheadHeader` and this
    // connection had made `m_aheadChanges` changes. Handed over only while both still hold.
    struct Ahead {
        int64_t id = 0;
        int64_t version = 0;
        QByteArray indexKey;
        QByteArray stored;
    };
    // A walk's statements on one key, forwards and backwards: the records past the position
    // under its own key value (duplicates only), then those beyond that value.
    struct WalkStatements {
        Statement sameValue;
        Statement beyond;
    };
    std::array<std::array<WalkStatements, kMaxKeys>, 2> m_walks;
    std::array<Statement, kMaxKeys> m_range;
    std::vector<Ahead> m_ahead;
    size_t m_aheadCount = 0;
    size_t m_aheadAt = 0;
    int m_aheadKey = -1;
    bool m_aheadBackwards = false;
    int64_t m_aheadFromId = 0;
    int m_aheadWant = 0;
    uint64_t m_changes = 0;
    uint64_t m_aheadChanges = 0;
    WalWatch::Header m_aheadHeader{};
    WalWatch m_watch;
    QString m_path;
    // The ids of the records the open transaction changed, in order, repeats included.
    std::vector<int64_t> m_touched;
    // The file has the tables of kept before-images (made by the first transaction over
    // several files that wrote it).
    bool m_keepsImages = false;
    // Transactions done whose before-images the file still keeps; the open transaction drops
    // the first `m_dropping` of them.
    std::vector<int64_t> m_doneImages;
    size_t m_dropping = 0;
    bool m_walMode = false;
    bool m_inTransaction = false;
    bool m_packed = false;
    bool m_readOnly = false;

    // The last look at the kept before-images (settleEnded): valid while the file's commit
    // stamp is `m_lookedStamp`. `m_undecided` are the transactions whose process ran and had
    // not decided: each call looks again whether it ended.
    bool m_looked = false;
    WalWatch::Header m_lookedStamp{};
    std::vector<KeptTransaction> m_undecided;
    // Transactions whose records could not all go back: reported once, not tried again here.
    std::set<int64_t> m_notPutBack;
    bool m_reportNotPutBack = false;
    Statement m_listKept;
    Statement m_keptTable;
    Statement m_dataVersion;
};

} // namespace platform::btrieve

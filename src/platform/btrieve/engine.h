#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/btrieve/btr_file.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/retry_timer.h"
#include "platform/btrieve/txn_control.h"

namespace platform::btrieve {

// The record engine of this process: the open files, each one's current key and record, and the
// transaction that spans every open file.
class RecordEngine {
public:
    static RecordEngine& instance();
    ~RecordEngine();
    // Closes every file, an open transaction rolled back.
    void reset();

    [[nodiscard]] int16_t call(int16_t operation, PositionBlock& positionBlock,
                               QByteArray& dataBuffer, int32_t& dataLength, QByteArray& keyBuffer,
                               int16_t keyLength, int16_t keyNumber);

    // The records of the file whose key `keyNumber` lies from `start` to `end` (key buffers), in
    // the key's order, read in one read of the file. The record being handed over is the
    // file's current one; the file stays on the last, as get next would have left it.
    [[nodiscard]] int16_t scanRange(PositionBlock& positionBlock, int16_t keyNumber,
                                    const QByteArray& start, const QByteArray& end,
                                    const RangeReader& onRecord);

    // The steps of the end of a transaction that wrote several files, in order: the control
    // file names it, each file commits, the control file says done. Tests stop a process at
    // each of them.
    enum class CommitStep { Recorded, FileCommitted, Decided };
    static void setCommitObserver(std::function<void(CommitStep)> observer);

    // The id of the file's current record (the last read or written, or the one a range read is
    // handing over), which no other record of the file is ever given; 0 when there is none.
    [[nodiscard]] int64_t currentRecord(const PositionBlock& positionBlock);
    // Where the file stands (see FilePlace); nothing for a block that is not an open file's.
    [[nodiscard]] std::optional<FilePlace> place(const PositionBlock& positionBlock);
    void restorePlace(const PositionBlock& positionBlock, const FilePlace& place);
    // Whether value `keyBuffer` of unique key `keyNumber` is held by the before-image of a
    // transaction not decided yet (see BtrFile::keyHeld), as the last read or write of the file
    // found them: no new record may take it meanwhile.
    [[nodiscard]] bool keyHeld(PositionBlock& positionBlock, int16_t keyNumber,
                               const QByteArray& keyBuffer);
    // How many files still wait for this process to put back what a failed transaction over
    // several files had committed in them. Tried again at each call, at the end, and every
    // second or so in between while the main thread's event loop runs.
    size_t undoesPending() const { return m_pendingUndo.size(); }

private:
    struct Handle {
        std::unique_ptr<BtrFile> file;
        int key = -1;            // key of the last positioning
        bool positioned = false; // a place in the key's order exists (next/previous can go on)
        bool current = false;    // that place holds a record (update/delete/get position)
        int64_t id = 0;
        int64_t version = 0;
        QByteArray indexKey;
    };

    [[nodiscard]] int16_t open(PositionBlock& positionBlock, const QByteArray& keyBuffer,
                               int16_t keyLength, int16_t mode);
    [[nodiscard]] int16_t create(const QByteArray& dataBuffer, int32_t dataLength,
                                 const QByteArray& keyBuffer, int16_t keyLength);
    [[nodiscard]] int16_t endTransaction(bool commit);
    // Commits the files of a transaction that wrote them all, whole or not at all.
    [[nodiscard]] int16_t commitAcross(const std::vector<BtrFile*>& files);
    // Lets a file go: the before-images it keeps of transactions done go first.
    void letGo(BtrFile& file);
    // Puts back in `files[0..committed)` what the transaction committed there; a file that
    // cannot do it now is tried again at each later call and at the end (retryUndo). False
    // when some record could not go back (another took its key): its before-image stays.
    [[nodiscard]] bool undoCommitted(const std::vector<BtrFile*>& files, size_t committed,
                                     int64_t transaction);
    // Tries the undoes still pending once more; status 19 when one ended with records that
    // could not go back (their before-images stay).
    [[nodiscard]] int16_t retryUndo();
    // The same between calls, from the main thread's event loop: the owner of a pending undo is
    // the only process that may finish it, and it may make no call for long (a station left
    // idle), while other stations see its records half done.
    void retryUndoWhileIdle();
    [[nodiscard]] int16_t get(Handle& handle, int16_t operation, QByteArray& dataBuffer,
                              int32_t& dataLength, QByteArray& keyBuffer, int16_t keyLength,
                              int16_t keyNumber);
    [[nodiscard]] int16_t write(Handle& handle, int16_t operation, QByteArray& dataBuffer,
                                int32_t dataLength, QByteArray& keyBuffer, int16_t keyNumber);
    [[nodiscard]] int16_t joinTransaction(Handle& handle);
    Handle* handleOf(const PositionBlock& positionBlock);

    std::map<int32_t, Handle> m_handles;
    Found m_found;
    int32_t m_nextHandle = 1;
    bool m_transaction = false;
    // The handles that joined the open transaction, in the order of their first write.
    std::vector<int32_t> m_joined;
    // This process's control file in each folder where a transaction over several files began.
    std::map<QString, std::unique_ptr<TransactionControl>> m_controls;
    // A file in which a transaction that failed had committed and that could not be put back
    // yet. Its transaction stays undecided, so its control file keeps other processes off it
    // while this one lives, and its keys stay held. A file closed meanwhile is kept open here.
    struct PendingUndo {
        BtrFile* file = nullptr;
        std::unique_ptr<BtrFile> closed;
        int64_t transaction = 0;
    };
    std::vector<PendingUndo> m_pendingUndo;
    // A retried undo left records that could not go back: the next read or write says so.
    bool m_reportUndo = false;
    // Runs while an undo is pending: a disk that has room again gets the records back within
    // about this time, and a disk still full costs one failed try each time.
    static constexpr int kUndoRetryMs = 1000;
    RetryTimer m_undoRetry{kUndoRetryMs, [this] { retryUndoWhileIdle(); }};
    // Before a read or write of the file: the pending undoes, then what ended processes left.
    [[nodiscard]] int16_t beforeAccess(Handle& handle);
};

} // namespace platform::btrieve

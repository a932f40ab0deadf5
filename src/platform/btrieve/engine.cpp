/*
 * Carries out record operations on the open files of the process. The number in a position block
 * leads to a handle that holds the file, its key order and its current record; reads seek from
 * that handle and move it, writes act on the record it names. Beginning a transaction only sets a
 * flag: each file joins at its first write or locking read, and the end commits or rolls back
 * those that joined. Undoes left by a failed commit are retried before each operation and once
 * more at reset.
 */
#include "platform/btrieve/engine.h"

#include <QtEndian>
#include <cstring>

#include "platform/win/ansi.h"
#include "platform/win/paths.h"

namespace platform::btrieve {

namespace {

constexpr char kMagic[4] = {'F', 'M', 'B', '6'};

// The open and create calls pass the path followed by a blank. The blank, and anything after a
// NUL, end the name; blanks inside it stay, since folder names may hold them.
QString pathOf(const QByteArray& keyBuffer, int16_t keyLength) {
    // A key length of 0 or less takes the whole buffer. The NUL is cut first, since that brings
    // the blank in front of it to the end: `a b.bt6 ` followed by a NUL and old bytes becomes `a
    // b.bt6 `, then `a b.bt6`.
    QByteArray bytes = keyLength > 0 ? keyBuffer.left(keyLength) : keyBuffer;
    const qsizetype terminator = bytes.indexOf('\0');
    if (terminator >= 0) {
        bytes.truncate(terminator);
    }
    while (!bytes.isEmpty() && bytes.back() == ' ') {
        bytes.chop(1);
    }
    return platform::win::toNativePath(win::fromAnsi(bytes));
}

void writeInt32(char* at, int32_t value) {
    qToLittleEndian(value, at);
}

int32_t readInt32(const char* at) {
    return qFromLittleEndian<int32_t>(at);
}

// Grows the caller's buffer when needed but never shrinks it: a 4-byte key put into a 10-byte
// buffer leaves bytes 4 to 9 as they were.
void putKey(QByteArray& keyBuffer, const QByteArray& key) {
    if (keyBuffer.size() < key.size()) {
        keyBuffer.resize(key.size());
    }
    std::memcpy(keyBuffer.data(), key.constData(), static_cast<size_t>(key.size()));
}

} // namespace

RecordEngine& RecordEngine::instance() {
    static RecordEngine engine;
    return engine;
}

// A block is known by the four magic bytes, followed at byte 4 by the handle number. A cleared
// block fails the first test, a block kept after a reset the lookup. The pointer leads into the
// map: opening other files does not move it, but closing this one or a reset ends it.
RecordEngine::Handle* RecordEngine::handleOf(const PositionBlock& positionBlock) {
    if (std::memcmp(positionBlock.data(), kMagic, sizeof kMagic) != 0) {
        return nullptr;
    }
    const int32_t id = readInt32(reinterpret_cast<const char*>(positionBlock.data()) + 4);
    const auto found = m_handles.find(id);
    return found == m_handles.end() ? nullptr : &found->second;
}

int16_t RecordEngine::call(int16_t operation, PositionBlock& positionBlock, QByteArray& dataBuffer,
                           int32_t& dataLength, QByteArray& keyBuffer, int16_t keyLength,
                           int16_t keyNumber) {
    // What a failed transaction committed and could not take back yet is tried at every call.
    if (!m_pendingUndo.empty() && retryUndo() != status::Success) {
        // Not returned here, since the undo may concern another file than this call: the next read
        // or write gets it from `beforeAccess`.
        m_reportUndo = true;
    }
    switch (operation) {
    case op::Open:
        return open(positionBlock, keyBuffer, keyLength, keyNumber);
    case op::Create:
        return create(dataBuffer, dataLength, keyBuffer, keyLength);
    case op::BeginTransaction:
    case op::BeginConcurrentTransaction:
        if (m_transaction) {
            return status::TransactionActive;
        }
        m_transaction = true;
        return status::Success;
    case op::EndTransaction:
        return endTransaction(true);
    case op::AbortTransaction:
        return endTransaction(false);
    default:
        break;
    }

    // A locking get is the plain get after joining the transaction: `SingleWaitLock + GetNext`
    // becomes `GetNext`. Outside a transaction `joinTransaction` does nothing, so the read is then
    // the same as one without the lock.
    const bool locks = operation >= op::SingleWaitLock + op::GetEqual &&
                       operation <= op::SingleWaitLock + op::GetLast;
    if (locks) {
        operation = static_cast<int16_t>(operation - op::SingleWaitLock);
    }
    Handle* handle = handleOf(positionBlock);
    if (handle == nullptr) {
        return status::FileNotOpen;
    }
    if (locks) {
        // Taken before the read, which then sees the last commit of every process.
        if (const int16_t joined = joinTransaction(*handle); joined != status::Success) {
            return joined;
        }
    }
    switch (operation) {
    case op::Close: {
        // A file in the transaction has to stay in `m_handles`, where `endTransaction` looks for
        // the files to commit or roll back.
        if (handle->file->inTransaction()) {
            return status::NotAllowed;
        }
        letGo(*handle->file);
        // A pending undo refers to its file by a bare pointer. Moving the ownership into the entry
        // keeps that pointer valid when the handle is erased below.
        for (PendingUndo& pending : m_pendingUndo) {
            if (pending.file == handle->file.get()) {
                // Kept open until its undo is done.
                pending.closed = std::move(handle->file);
                break;
            }
        }
        m_handles.erase(readInt32(reinterpret_cast<const char*>(positionBlock.data()) + 4));
        positionBlock.fill(std::byte{0});
        return status::Success;
    }
    case op::Insert:
    case op::Update:
    case op::Delete:
        return write(*handle, operation, dataBuffer, dataLength, keyBuffer, keyNumber);
    case op::GetPosition: {
        if (!handle->current) {
            return status::InvalidPositioning;
        }
        if (dataBuffer.size() < 4) {
            dataBuffer.resize(4);
        }
        writeInt32(dataBuffer.data(), static_cast<int32_t>(handle->id));
        dataLength = 4;
        return status::Success;
    }
    case op::GetEqual:
    case op::GetNext:
    case op::GetPrevious:
    case op::GetGreater:
    case op::GetGreaterOrEqual:
    case op::GetLess:
    case op::GetLessOrEqual:
    case op::GetFirst:
    case op::GetLast:
    case op::GetDirect:
        return get(*handle, operation, dataBuffer, dataLength, keyBuffer, keyLength, keyNumber);
    default:
        return status::InvalidOperation;
    }
}

int16_t RecordEngine::open(PositionBlock& positionBlock, const QByteArray& keyBuffer,
                           int16_t keyLength, int16_t mode) {
    const QString path = pathOf(keyBuffer, keyLength);
    if (path.isEmpty()) {
        return status::FileNotFound;
    }
    // What can fail comes before the handle and the block are set, so a failed open leaves the
    // caller's block as it was. A new handle has no place yet: get next answers
    // `InvalidPositioning` until, say, a get first has set one.
    auto file = std::make_unique<BtrFile>();
    const int16_t result = file->open(path, mode == openmode::ReadOnly);
    if (result != status::Success) {
        return result;
    }
    const int32_t id = m_nextHandle++;
    Handle handle;
    handle.file = std::move(file);
    m_handles.emplace(id, std::move(handle));
    positionBlock.fill(std::byte{0});
    std::memcpy(positionBlock.data(), kMagic, sizeof kMagic);
    writeInt32(reinterpret_cast<char*>(positionBlock.data()) + 4, id);
    return status::Success;
}

int16_t RecordEngine::create(const QByteArray& dataBuffer, int32_t dataLength,
                             const QByteArray& keyBuffer, int16_t keyLength) {
    if (dataLength < kCreateBufferSize || dataBuffer.size() < kCreateBufferSize) {
        return status::DataBufferTooShort;
    }
    const QString path = pathOf(keyBuffer, keyLength);
    if (path.isEmpty()) {
        return status::CreateIoError;
    }
    return BtrFile::create(path, dataBuffer);
}

RecordEngine::~RecordEngine() {
    reset();
}

// The order counts. The transaction is rolled back and the undoes get their last try while their
// files are still open; only then are the entries dropped, with the closed files they kept.
// `letGo` may call `leaveBehind` on the control files, so it runs for every handle before
// `allSettled`.
void RecordEngine::reset() {
    static_cast<void>(endTransaction(false));
    // The last try of the undoes still pending; what stays goes back in the first process that
    // reads the file once this one's control file is free.
    static_cast<void>(retryUndo());
    m_pendingUndo.clear();
    m_undoRetry.stop();
    m_reportUndo = false;
    for (auto& [id, handle] : m_handles) {
        letGo(*handle.file);
    }
    for (auto& [folder, control] : m_controls) {
        control->allSettled();
    }
    // Handle numbers keep counting: a position block kept from before never names a new file.
    m_handles.clear();
    m_controls.clear();
}

// A failed undo is reported once: the flag is cleared, and the read or write that gets the status
// is not carried out, so it has to be called again.
int16_t RecordEngine::beforeAccess(Handle& handle) {
    if (m_reportUndo) {
        m_reportUndo = false;
        return status::UnrecoverableError;
    }
    return handle.file->settleEnded();
}

int64_t RecordEngine::currentRecord(const PositionBlock& positionBlock) {
    const Handle* handle = handleOf(positionBlock);
    return handle != nullptr && handle->current ? handle->id : 0;
}

std::optional<FilePlace> RecordEngine::place(const PositionBlock& positionBlock) {
    const Handle* handle = handleOf(positionBlock);
    if (handle == nullptr) {
        return std::nullopt;
    }
    return FilePlace{handle->key, handle->positioned, handle->current,
                     handle->id,  handle->version,    handle->indexKey};
}

// Only the handle changes and the file is not read, so the record may have been changed or deleted
// since the place was taken.
void RecordEngine::restorePlace(const PositionBlock& positionBlock, const FilePlace& place) {
    Handle* handle = handleOf(positionBlock);
    if (handle == nullptr) {
        return;
    }
    handle->key = place.key;
    handle->positioned = place.positioned;
    handle->current = place.current;
    handle->id = place.id;
    handle->version = place.version;
    handle->indexKey = place.indexKey;
}

bool RecordEngine::keyHeld(PositionBlock& positionBlock, int16_t keyNumber,
                           const QByteArray& keyBuffer) {
    Handle* handle = handleOf(positionBlock);
    if (handle == nullptr) {
        return false;
    }
    const FileSpec& spec = handle->file->spec();
    if (keyNumber < 0 || keyNumber >= static_cast<int16_t>(spec.keys.size())) {
        return false;
    }
    return handle->file->keyHeld(keyNumber,
                                 searchValue(spec.keys[static_cast<size_t>(keyNumber)], keyBuffer));
}

void RecordEngine::letGo(BtrFile& file) {
    if (file.dropDoneImages()) {
        return;
    }
    // Which control file decides on them is the file's to say: every one is kept.
    for (auto& [folder, control] : m_controls) {
        control->leaveBehind();
    }
}

int16_t RecordEngine::endTransaction(bool commit) {
    if (!m_transaction) {
        return status::NoTransaction;
    }
    // `m_joined` also holds files that joined by a locking read, so the written ones are picked
    // out here, in the order they joined. With two files locked and one of them written,
    // `commitAcross` is not needed.
    std::vector<BtrFile*> written;
    for (const int32_t id : m_joined) {
        const auto found = m_handles.find(id);
        if (found != m_handles.end() && found->second.file->inTransaction() &&
            found->second.file->wroteInTransaction()) {
            written.push_back(found->second.file.get());
        }
    }
    m_joined.clear();
    // One file written: its own commit is the whole transaction, as for a single write.
    int16_t result = commit && written.size() >= 2 ? commitAcross(written) : status::Success;
    // The files written go first; those only read under the transaction's lock are let go once
    // the writes are in, so that no process changes what was read before it sees them.
    for (const bool wrote : {true, false}) {
        // Files no longer in a transaction are passed over. One whose commit fails is rolled back
        // and the others still get their turn; `result` keeps the first failure.
        for (auto& [id, handle] : m_handles) {
            if (!handle.file->inTransaction() || handle.file->wroteInTransaction() != wrote) {
                continue;
            }
            if (commit) {
                const int16_t committed = handle.file->commit();
                if (committed != status::Success) {
                    handle.file->rollback();
                    result = result == status::Success ? committed : result;
                }
            } else {
                handle.file->rollback();
            }
        }
    }
    // Over whatever the result: an abort after a failed commit answers `NoTransaction`, and a new
    // transaction can begin.
    m_transaction = false;
    return result;
}

// Success also stands for nothing to do: without a transaction the caller's operation stands
// alone, and a file already in it is not begun twice.
int16_t RecordEngine::joinTransaction(Handle& handle) {
    if (!m_transaction || handle.file->inTransaction()) {
        return status::Success;
    }
    const int16_t result = handle.file->begin();
    if (result == status::Success) {
        for (const auto& [id, joined] : m_handles) {
            if (&joined == &handle) {
                m_joined.push_back(id);
            }
        }
    }
    return result;
}

int16_t RecordEngine::get(Handle& handle, int16_t operation, QByteArray& dataBuffer,
                          int32_t& dataLength, QByteArray& keyBuffer, int16_t keyLength,
                          int16_t keyNumber) {
    if (const int16_t ready = beforeAccess(handle); ready != status::Success) {
        return ready;
    }
    const FileSpec& spec = handle.file->spec();
    if (keyNumber < 0 || keyNumber >= static_cast<int16_t>(spec.keys.size())) {
        return status::InvalidKeyNumber;
    }
    const KeyDef& key = spec.keys[static_cast<size_t>(keyNumber)];

    Seek how = Seek::Equal;
    QByteArray search;
    int64_t id = 0;
    switch (operation) {
    case op::GetNext:
    case op::GetPrevious:
        // `positioned` is tested and not `current`, so a walk can go on after a delete: the kept
        // key value and id still mark the place. That place has a meaning only in the order of the
        // key it was set with, hence the second test.
        if (!handle.positioned) {
            return status::InvalidPositioning;
        }
        if (handle.key != keyNumber) {
            return status::DifferentKeyNumber;
        }
        how = operation == op::GetNext ? Seek::Next : Seek::Previous;
        search = handle.indexKey;
        id = handle.id;
        break;
    case op::GetFirst:
        how = Seek::First;
        break;
    case op::GetLast:
        how = Seek::Last;
        break;
    case op::GetDirect:
        if (dataLength < 4 || dataBuffer.size() < 4) {
            return status::DataBufferTooShort;
        }
        how = Seek::ById;
        id = readInt32(dataBuffer.constData());
        break;
    default:
        if (keyLength < key.length) {
            return status::KeyBufferTooShort;
        }
        search = searchValue(key, keyBuffer);
        how = operation == op::GetEqual            ? Seek::Equal
              : operation == op::GetGreater        ? Seek::Greater
              : operation == op::GetGreaterOrEqual ? Seek::GreaterOrEqual
              : operation == op::GetLess           ? Seek::Less
                                                   : Seek::Equal;
        break;
    }

    // Kept from call to call so a walk reuses its buffers.
    Found& found = m_found;
    bool truncated = false;
    const int32_t room = dataLength;
    int16_t result =
        handle.file->seek(how, keyNumber, search, id, found, dataBuffer, room, truncated);
    // Get less or equal takes two steps, the first being an equal seek. With keys 10 and 20, a
    // search for 20 ends there, while 15 gives `KeyNotFound` and the second seek finds 10.
    if (operation == op::GetLessOrEqual && result == status::KeyNotFound) {
        result = handle.file->seek(Seek::Less, keyNumber, search, id, found, dataBuffer, room,
                                   truncated);
    }
    if (operation == op::GetDirect && result == status::EndOfFile) {
        return status::InvalidRecordAddress;
    }
    // A failed seek leaves the handle where it was. With keys 1, 2 and 3 and the place at 3, get
    // next fails and a get previous then reads 2.
    if (result != status::Success) {
        return result;
    }
    handle.key = keyNumber;
    handle.positioned = true;
    handle.current = true;
    handle.id = found.id;
    handle.version = found.version;
    handle.indexKey = found.indexKey;
    putKey(keyBuffer, found.rawKey);
    // A record cut short still counts as read, since the handle has moved by now. With room for 50
    // bytes of an 80-byte record, `dataLength` stays 50 and the status is `DataBufferTooShort`,
    // yet get next goes on after that record. With room for 200, `dataLength` becomes 80.
    dataLength = truncated ? room : spec.recordLength;
    return truncated ? status::DataBufferTooShort : status::Success;
}

int16_t RecordEngine::scanRange(PositionBlock& positionBlock, int16_t keyNumber,
                                const QByteArray& start, const QByteArray& end,
                                const RangeReader& onRecord) {
    if (!m_pendingUndo.empty() && retryUndo() != status::Success) {
        m_reportUndo = true;
    }
    Handle* handle = handleOf(positionBlock);
    if (handle == nullptr) {
        return status::FileNotOpen;
    }
    if (const int16_t ready = beforeAccess(*handle); ready != status::Success) {
        return ready;
    }
    const FileSpec& spec = handle->file->spec();
    if (keyNumber < 0 || keyNumber >= static_cast<int16_t>(spec.keys.size())) {
        return status::InvalidKeyNumber;
    }
    const KeyDef& key = spec.keys[static_cast<size_t>(keyNumber)];
    if (start.size() < key.length || end.size() < key.length) {
        return status::KeyBufferTooShort;
    }
    Found last;
    // The record being handed over is the file's current one, so that currentRecord names it
    // meanwhile; its place in the key's order is set once, after the last.
    const int16_t result =
        handle->file->scanRange(keyNumber, searchValue(key, start), searchValue(key, end), last,
                                [&onRecord, handle](const Found& found, const QByteArray& record) {
                                    handle->current = true;
                                    handle->id = found.id;
                                    handle->version = found.version;
                                    return onRecord(record, found.rawKey);
                                });
    // An id of 0 means that no record was handed over, and the file keeps its earlier place. The
    // status is not looked at, so a read that failed part of the way can still move the file to
    // the record in `last`.
    if (last.id != 0) {
        handle->key = keyNumber;
        handle->positioned = true;
        handle->current = true;
        handle->id = last.id;
        handle->version = last.version;
        handle->indexKey = last.indexKey;
    }
    return result;
}

int16_t RecordEngine::write(Handle& handle, int16_t operation, QByteArray& dataBuffer,
                            int32_t dataLength, QByteArray& keyBuffer, int16_t keyNumber) {
    const FileSpec& spec = handle.file->spec();
    const auto keyCount = static_cast<int16_t>(spec.keys.size());
    if (operation != op::Delete) {
        if (dataLength < spec.recordLength || dataBuffer.size() < spec.recordLength) {
            return status::DataBufferTooShort;
        }
    }
    // The key number counts only for an insert, where it picks the key order the file then stands
    // in; update and delete go by the handle's current record. These checks come before
    // `joinTransaction`, so a refused call does not draw the file into the transaction.
    if (operation == op::Insert) {
        if (keyNumber < 0 || keyNumber >= keyCount) {
            return status::InvalidKeyNumber;
        }
    } else if (!handle.current) {
        return status::InvalidPositioning;
    }
    int16_t result = joinTransaction(handle);
    if (result != status::Success) {
        return result;
    }
    // Inside the transaction, once joined: what it puts back goes with the write.
    result = beforeAccess(handle);
    if (result != status::Success) {
        return result;
    }

    const char* record = dataBuffer.constData();
    switch (operation) {
    case op::Insert: {
        int64_t id = 0;
        result = handle.file->insert(record, id);
        if (result != status::Success) {
            return result;
        }
        handle.key = keyNumber;
        handle.id = id;
        // The version is kept in step without a fresh read: after an insert the first update
        // passes 1 and leaves 2, and a second one passes 2.
        handle.version = 1;
        break;
    }
    case op::Update:
        result = handle.file->update(handle.id, handle.version, record);
        if (result != status::Success) {
            return result;
        }
        ++handle.version;
        break;
    default:
        result = handle.file->remove(handle.id, handle.version);
        if (result == status::Success) {
            // The place in the key's order stays, so next and previous go on from it.
            handle.current = false;
        }
        return result;
    }
    // The place is taken from the new record, since an update may change its key: when 5 becomes
    // 9, get next goes on after 9. The handle keeps the value in its index form, while the caller
    // gets the one from `keyValue`.
    const KeyDef& key = spec.keys[static_cast<size_t>(handle.key)];
    handle.positioned = true;
    handle.current = true;
    handle.indexKey = indexValue(key, record);
    putKey(keyBuffer, keyValue(key, record));
    return status::Success;
}

} // namespace platform::btrieve

#pragma once

#include <QString>
#include <chrono>
#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/win/site_group.h"

namespace platform::win {

// Opens `path` with `flags` (O_WRONLY or O_RDWR, O_APPEND...; never O_CREAT, O_EXCL), making it
// when it is missing as `shareWithGroup` does, with `groupOf` (empty: the folder of `path`).
// The descriptor, or -1 with errno set.
int openShared(const QString& path, int flags, const QString& groupOf = {});

// The lock of a file that several processes, stations or users of the site's group share. The
// file is only a place to hold a lock, never state: a file whose lock nobody holds is free,
// whoever made it. The rules:
// - opened for writing, since an exclusive lock on a network file system needs it; where the
//   process may only read the file, opened for reading, where an exclusive lock may then fail
//   with EBADF: that says nothing of the lock (`CannotTell`);
// - a file it makes gets the group of the file it guards or of its folder, and read and write
//   for that group (`kSharedFileMode`);
// - "held" is EWOULDBLOCK; "no locks here" (`NoLocks`) is ENOLCK or EOPNOTSUPP, where the caller
//   goes on as it did before there were locks;
// - a wait is bounded by the caller, polling every few milliseconds;
// - once locked, `stillNamed` tells whether the path still names the locked file (device and
//   inode): a holder that removes or replaces it leaves the lock of a file gone from its name.
// Each caller keeps its own policy: whether it waits, how long, and what it says.
class FileLock {
public:
    enum class State {
        Taken,      // this open file holds the lock
        Held,       // another open file holds it
        NoLocks,    // the file system has no locks
        CannotTell, // a file open for reading only on a file system that locks only written ones
        Stopped,    // the caller's wait ended it
        Failed,     // any other failure (`errorNumber`)
    };
    enum class Kind { Exclusive, Shared };

    struct OpenOptions {
        // A missing file is made, shared with the group of `groupOf` (empty: its folder).
        bool create = false;
        QString groupOf;
        // Off: a file it makes gets `mode` less the process's mask and the process's group, for
        // a lock file that becomes a file of the user's own.
        bool forGroup = true;
        mode_t mode = kSharedFileMode;
        // The last component is opened even when it is a symbolic link.
        bool followLinks = false;
        // Only a regular file is kept open (no waiting on a pipe or a device).
        bool onlyRegular = true;
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;

    // Opens `path` as the rules above say. False when it cannot be opened at all
    // (`errorNumber`); a file already open is closed first.
    bool open(const QString& path, const OpenOptions& options);
    bool open(const QString& path) { return open(path, OpenOptions{}); }
    // Takes `fd`, which the caller opened as `path` in a way of its own (appending, say), as the
    // lock's file; the lock closes it unless it is handed back by `release`.
    void adopt(int fd, const QString& path);

    // One try, without waiting.
    State tryLock(Kind kind = Kind::Exclusive);
    // Waits as long as it takes (a signal does not end the wait).
    State lock(Kind kind = Kind::Exclusive);
    // Tries until the lock is no longer `Held` or `wait` has passed (then `Held`); `waiting`,
    // when given, is called before each pause and ends the wait with `Stopped` when it returns
    // false. `kNoBound` waits for as long as `waiting` lets it.
    static constexpr std::chrono::milliseconds kNoBound = std::chrono::milliseconds::max();
    State lockWithin(std::chrono::milliseconds wait, Kind kind = Kind::Exclusive,
                     const std::function<bool()>& waiting = {});

    // Whether the path still names the open file (device and inode).
    [[nodiscard]] bool stillNamed() const;

    // The state that the failure `error` of a lock of this file means.
    [[nodiscard]] State stateOf(int error) const;

    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] bool readOnly() const { return m_readOnly; }
    [[nodiscard]] bool created() const { return m_created; }
    [[nodiscard]] const QString& path() const { return m_path; }
    // The file as it was opened.
    [[nodiscard]] const struct stat& opened() const { return m_opened; }
    // The system's error number of the last failure to open or lock.
    [[nodiscard]] int errorNumber() const { return m_error; }

    // Hands the descriptor, and any lock it holds, to the caller.
    [[nodiscard]] int release();
    // Closes the file, and so lets its lock go.
    void close();
    // Removes the file from its name when the name still names it, then closes it: the lock is
    // let go only once the file is gone, so that no process takes the lock of a file that is no
    // longer the one at its name.
    void removeAndClose();

private:
    QString m_path;
    struct stat m_opened {};
    int m_fd = -1;
    int m_error = 0;
    bool m_readOnly = false;
    bool m_created = false;
    bool m_followLinks = false;
};

// Locks `fd`, a file this process opened in a way of its own (a temporary file it made, the
// record files' control file), by the same rules; the descriptor stays the caller's, and with it
// the lock. `wait`: until the lock is free, else one try.
FileLock::State lockOpenFile(int fd, FileLock::Kind kind, bool wait);

} // namespace platform::win

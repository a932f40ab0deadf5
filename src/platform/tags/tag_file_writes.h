#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "platform/tags/save_refusal.h"

// How the tag component changes a sound file: never a byte of the audio, and whole or not at all.
// A change that keeps the file's size overwrites the tags' own bytes in place under a journal of
// the bytes it replaces; a change of size builds the new file beside the old one and renames it
// over it. A kill at any moment leaves the old file or the new one: at once for a rename, at the
// next reading of the file by the program for a journal, which then puts the old bytes back if
// the file still holds the interrupted change (tag_journal.h).
namespace platform::win {
class FileLock;
}

namespace platform::tags {

// Error 75, "Path/File access error: <path> (<why>)", of no kind (SaveRefusal::Other).
[[noreturn]] void raiseAccess(const QString& path, const QString& why);

// The one lock of a change of a sound: a save's ID3v1 and ID3v2 writes, or a removal, from before
// the file is first read until its last byte is written, so that two saves of one sound, by two
// programs or two stations, never mix. It is held on the sound itself (flock on its inode), which
// every program of the site that saves tags takes; a lock taken on a file that was replaced
// meanwhile is taken again on the file that bears the name.
class SaveLock {
public:
    // How long a save waits for another one of the same sound before it is refused.
    static constexpr int kWaitMs = 5000;

    // Takes the lock of the file `native` names; 75 ("another change of the file is under way")
    // when another change holds it for longer than kWaitMs, and the file is then untouched.
    SaveLock(const QString& native, const QString& path);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // True when `native` names the file locked (the same inode).
    [[nodiscard]] bool isOf(const QString& native) const;
    // The file that replaced the locked one by a rename: `fd`, already locked, is kept open (and
    // so locked) in place of the old one.
    void moveTo(int fd);

    // While one lives, a save of this thread that waits for another one calls `pump` between its
    // tries: the window that asked for the save keeps answering while it waits.
    class WhileWaiting {
    public:
        explicit WhileWaiting(std::function<void()> pump);
        ~WhileWaiting();
        WhileWaiting(const WhileWaiting&) = delete;
        WhileWaiting& operator=(const WhileWaiting&) = delete;

    private:
        std::function<void()> m_previous;
    };

private:
    std::unique_ptr<platform::win::FileLock> m_lock;
};

// One change of a file's own bytes, undone unless committed: before a range is overwritten (or
// bytes added after the end) the bytes it held, checksums of its new bytes and the file's size go
// to a journal named by the file's inode (tag_journal.h) in a site's folder above it (in the
// user's own folder when none takes a new file), on disk before the file is touched. Several
// writes may form one change (the ID3v1 tag, then the ID3v2 tag); they never write the same byte
// twice. The journal is locked while the change is open; a journal that a killed process left is
// settled by recoverInterruptedChange.
class InPlaceChange {
public:
    // `native` names an existing file; 75 when it cannot be opened for writing. `asRead`, the
    // file as the save read it before it worked out what to write (stat): another program's write
    // since then, or another file at the name, refuses the change's first write as any later one.
    InPlaceChange(const QString& native, const QString& path, const struct stat* asRead = nullptr);
    // An open change stands as written: its journal is removed.
    ~InPlaceChange();
    InPlaceChange(const InPlaceChange&) = delete;
    InPlaceChange& operator=(const InPlaceChange&) = delete;

    // Writes `data` at `offset` (at most at the end: bytes added after it). Only the bytes that
    // differ are written, once their journal record is on disk and the file is found just then as
    // this change last saw it (requireUnchangedByAnother). A failure puts every byte of the change
    // back and raises 75.
    void write(qint64 offset, const QByteArray& data);
    // The change stands: its bytes are put on disk and its journal goes. When they cannot be put
    // on disk the old bytes go back and 75 is raised.
    void commit();
    // Puts the file's old bytes and size back, on disk; the journal stays until commit().
    void undo();
    // The change is dropped: the old bytes back on disk and the journal gone. When they cannot be
    // put back 75 is raised and the journal stays for the next reading of the file.
    void rollBack();

    // True when `native` names the file this change writes (the same inode).
    [[nodiscard]] bool isOf(const QString& native) const;
    const QString& native() const { return m_native; }

    // 75 when another program wrote the file since this change read it or last wrote it (its size
    // or last change differs), or its name no longer holds it (moved, renamed, deleted or
    // replaced): this change's own ranges that still hold its bytes are put back, the other
    // program's bytes left, and the change ends. Every write checks it first, and again just
    // before it writes a byte.
    void requireUnchangedByAnother();

private:
    [[nodiscard]] bool changedByAnother() const;

    void journal(qint64 offset, const QByteArray& old, const QByteArray& data);
    void closeJournal();
    [[noreturn]] void refuseAfterAnother(const QString& why);

    QString m_native;
    QString m_path;
    QByteArray m_target; // canonical, encoded
    QByteArray m_journalName;
    QByteArray m_note; // this station's note of a journal in a site's folder
    void dropJournal();
    int m_fd = -1;
    int m_journal = -1;
    qint64 m_journalEnd = 0;
    struct stat m_stat {};
    std::vector<std::pair<qint64, qint64>> m_ranges; // written by this change, [from, to)
    // What each range held and holds now, to put back only those still as this change left them.
    struct Written {
        qint64 offset;
        QByteArray old;
        QByteArray data;
    };
    std::vector<Written> m_written;
    struct stat m_seen {}; // the file after this change's last write (or as read)
};

// Settles the journal that a killed change of the file `native` names left
// (settleInterruptedChange): its old bytes go back only while the file holds exactly that change.
// 75 when its tag stays torn (a journal still pending, or one that cannot be read): the file is
// neither read nor written until that is settled.
// `lock` says what the caller holds: nothing (a reading, which a change under way does not stop),
// the sound's SaveLock (a change under way is then another process's, and 75 is raised), or the
// lock and its own open change of the file (whose journal is its own).
enum class RecoveryLock { ForReading, SaveLockHeld, SaveLockAndOwnChange };
void recoverInterruptedChange(const QString& native, const QString& path, RecoveryLock lock);

// Removes the journals that killed changes of `native` were still making in the site's folders
// above it (removeLeftoverTemporaries).
void removeStaleCopies(const QString& native);

// Replaces the file by `head`, its bytes [from, to) and `tail`, built beside it and renamed over
// it once whole and on disk. `pending`, a change of the same file still open, is rolled back in
// the old file just before the rename, its journal gone: a second link to the file keeps its old
// bytes whole, and a kill leaves the old file whole or the new one. Only the file that was read
// (`asRead`, its stat before the save read it) and copied is replaced: when the name no longer
// holds it as it was (moved, deleted or written by another program meanwhile), the new version is
// dropped, the name left as the other program left it, and 75 raised. `lock`, the change's lock,
// follows the new file.
void replaceBeside(const QString& native, const QString& path, const struct stat& asRead,
                   const QByteArray& head, qint64 from, qint64 to, const QByteArray& tail,
                   InPlaceChange* pending, SaveLock& lock);

// A whole copy of the file beside it, changed by `change` (given the copy's path) and renamed
// over the file; `asRead`, `pending` and `lock` as for replaceBeside.
void replaceByChangedCopy(const QString& native, const QString& path, const struct stat& asRead,
                          const std::function<void(const QByteArray&)>& change,
                          InPlaceChange* pending, SaveLock& lock);

// Whether two looks at a file (stat) see the same file unchanged: device, inode, size, last
// write and last change.
[[nodiscard]] bool sameFileUnchanged(const struct stat& a, const struct stat& b);

// Whether a save of the file `native` builds its new version whole beside it and renames it over
// the file (both tags of the save in that one new file, no journal): wherever its folder takes a
// new file from this process, and the sound has no other name (a link, which the new file would
// leave on the old one). Elsewhere it writes in place under a journal.
[[nodiscard]] bool savesBeside(const QString& native);
// Every save writes in place under a journal, as earlier versions did, wherever the folder lies:
// what their kills left is still put back, and tests make such journals so.
void setSavesInPlace(bool inPlace);

} // namespace platform::tags

#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include "platform/tags/save_refusal.h"

namespace platform::tags {

class InPlaceChange;
class SaveLock;

// What a save keeps from its ID3v1 write to the ID3v2 write of the same file that follows, so that
// the two make one change or are refused together: the lock of the change, the change still open
// (the ID3v1 tag written under its journal), and why the ID3v1 write was refused, which refuses
// the ID3v2 write too. Also why the last write failed, for the words a person reads.
class PendingSave {
public:
    // The ID3v1 tag of a save whose new version of the sound is built whole beside it: kept until
    // the ID3v2 write that follows puts both tags in that one new file. `keptEnd`, where the
    // sound's bytes end without its old ID3v1 tag; `bytes`, the new ID3v1 tag (none: removed).
    struct ID3v1Tag {
        QString native;
        QString path;
        struct stat asRead {}; // the sound as the save read it
        qint64 keptEnd = 0;
        QByteArray bytes;
    };

    PendingSave();
    ~PendingSave();
    PendingSave(const PendingSave&) = delete;
    PendingSave& operator=(const PendingSave&) = delete;

    // Ends what is open: what the change wrote stands (an ID3v1 tag kept for the ID3v2 write,
    // which did not come, is written alone, in a new version of its sound), then the lock goes; a
    // refusal is forgotten.
    void finish();

    // The lock of a change of the file `native`: the one held when it is that file's, else a new
    // one (75 when another change holds the file).
    SaveLock& lockOf(const QString& native, const QString& path);
    // 75 ("moved, renamed, deleted or replaced") when the ID3v1 write of this save went to the
    // file `native` named then and that name now holds another file or none: the ID3v1 change is
    // rolled back in the file it went to, wherever that file lies now, and the lock goes. The two
    // writes of a save are one change of one file.
    void requireSameFile(const QString& native, const QString& path);
    // Drops the lock, the open change having ended.
    void dropLock();

    // The open change is kept for the ID3v2 write that follows.
    void keepChange(std::unique_ptr<InPlaceChange> change);
    // The change still open on the file `native`, taken over; none when the open change is of
    // another file, which is then closed.
    std::unique_ptr<InPlaceChange> takeChange(const QString& native);

    // The ID3v1 tag kept for the ID3v2 write of the same file.
    void keepID3v1(ID3v1Tag tag) { m_v1 = std::move(tag); }
    // The ID3v1 tag kept for a save of the file `native`, taken over; one kept for another file
    // is written alone first.
    std::optional<ID3v1Tag> takeID3v1(const QString& native);

    // The ID3v1 write of a save of `native` failed with `e`: the ID3v2 write that follows is
    // refused alike, so that no half of the save is written without the other.
    void refuse(const QString& native, const platform::controls::ControlError& e);
    // 75, of the same kind, when the ID3v1 write of this save of `native` was refused; the refusal
    // is then forgotten.
    void raiseIfRefused(const QString& native, const QString& path);

    // Why the last write failed; None after one that succeeded.
    [[nodiscard]] SaveRefusal lastRefusal() const { return m_last; }
    void setLastRefusal(SaveRefusal kind) { m_last = kind; }

private:
    // The lock before the change: a change ends before its lock goes.
    std::unique_ptr<SaveLock> m_lock;
    QString m_lockedName; // the name the lock was taken by
    std::unique_ptr<InPlaceChange> m_change;
    std::optional<ID3v1Tag> m_v1;
    // Writes m_v1 alone under the lock held; why it failed is the last refusal.
    void writeKeptID3v1();
    QString m_refusedFile;
    SaveRefusal m_refusedKind = SaveRefusal::None;
    QString m_refusedWhy;
    int32_t m_refusedNumber = 0;
    SaveRefusal m_last = SaveRefusal::None;
};

} // namespace platform::tags

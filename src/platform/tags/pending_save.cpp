#include "platform/tags/pending_save.h"

#include <utility>

#include "platform/controls/control_error.h"
#include "platform/tags/tag_file_writes.h"

namespace platform::tags {

PendingSave::PendingSave() = default;
PendingSave::~PendingSave() {
    writeKeptID3v1();
}

void PendingSave::writeKeptID3v1() {
    if (!m_v1) {
        return;
    }
    const ID3v1Tag tag = std::move(*m_v1);
    m_v1.reset();
    if (!m_lock) {
        return;
    }
    try {
        replaceBeside(tag.native, tag.path, tag.asRead, {}, 0, tag.keptEnd, tag.bytes, nullptr,
                      *m_lock);
    } catch (const platform::controls::ControlError& e) {
        // Nobody waits for this write any more: the sound stays as it was, whole.
        m_last = refusalOf(e);
    }
}

std::optional<PendingSave::ID3v1Tag> PendingSave::takeID3v1(const QString& native) {
    if (m_v1 && m_v1->native != native) {
        writeKeptID3v1();
    }
    return std::exchange(m_v1, std::nullopt);
}

void PendingSave::finish() {
    // What the change wrote stands before the lock goes.
    writeKeptID3v1();
    m_change.reset();
    m_lock.reset();
    m_lockedName.clear();
    m_refusedFile.clear();
    m_refusedKind = SaveRefusal::None;
    m_refusedWhy.clear();
}

SaveLock& PendingSave::lockOf(const QString& native, const QString& path) {
    if (m_lock && m_lock->isOf(native)) {
        return *m_lock;
    }
    m_lock.reset();
    m_lockedName.clear();
    m_lock = std::make_unique<SaveLock>(native, path);
    m_lockedName = native;
    return *m_lock;
}

void PendingSave::requireSameFile(const QString& native, const QString& path) {
    if (!m_lock || m_lockedName != native || m_lock->isOf(native)) {
        return;
    }
    // Kept for the new version of the sound, not written: the file is as it was.
    m_v1.reset();
    if (m_change) {
        try {
            // Its bytes go back into the file it wrote, through the file it holds open.
            m_change->rollBack();
        } catch (const platform::controls::ControlError&) {
            // Whatever stays is in its journal, for the next reading of that file.
        }
        m_change.reset();
    }
    dropLock();
    raiseRefusal(SaveRefusal::ChangedMeanwhile, path,
                 QStringLiteral("the file was moved, renamed, deleted or replaced between the "
                                "save's ID3v1 and ID3v2 writes; the ID3v1 tag written is taken "
                                "back and the file left as the other program left it"));
}

void PendingSave::dropLock() {
    m_lock.reset();
    m_lockedName.clear();
}

void PendingSave::keepChange(std::unique_ptr<InPlaceChange> change) {
    m_change = std::move(change);
}

std::unique_ptr<InPlaceChange> PendingSave::takeChange(const QString& native) {
    std::unique_ptr<InPlaceChange> change = std::move(m_change);
    if (change && !change->isOf(native)) {
        change.reset();
    }
    return change;
}

void PendingSave::refuse(const QString& native, const platform::controls::ControlError& e) {
    m_refusedFile = native;
    m_refusedKind = refusalOf(e);
    m_refusedWhy = e.description();
    m_refusedNumber = e.number();
}

void PendingSave::raiseIfRefused(const QString& native, const QString& path) {
    if (m_refusedFile.isEmpty()) {
        return;
    }
    const bool same = m_refusedFile == native;
    const SaveRefusal kind = m_refusedKind;
    const QString why = m_refusedWhy;
    const int32_t number = m_refusedNumber;
    m_refusedFile.clear();
    m_refusedKind = SaveRefusal::None;
    m_refusedWhy.clear();
    if (same && number != kFileAccessError) {
        // The same fault again (a file gone, not found...), under its own number.
        throw platform::controls::ControlError(number, why);
    }
    if (same) {
        raiseRefusal(kind, path,
                     QStringLiteral("the ID3v1 tag of this save was not written, so neither is "
                                    "its ID3v2 tag: ") +
                         why);
    }
}

} // namespace platform::tags

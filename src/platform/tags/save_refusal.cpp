/*
 * Throws the error 75 of a refused or failed tag write with its kind attached, and works that kind
 * out from an errno or from a caught error.
 */
#include "platform/tags/save_refusal.h"

#include <cerrno>
#include <cstdint>

#include "platform/tags/tag_file_writes.h"

namespace platform::tags {

TagSaveError::TagSaveError(SaveRefusal kind, const QString& description)
    : ControlError(kFileAccessError, description)
    , m_kind(kind) {}

[[noreturn]] void raiseRefusal(SaveRefusal kind, const QString& path, const QString& why) {
    // Both values go in through one arg call, so a path that contains "%2" is not itself filled
    // in.
    throw TagSaveError(kind, QStringLiteral("Path/File access error: %1 (%2)").arg(path, why));
}

[[noreturn]] void raiseAccess(const QString& path, const QString& why) {
    raiseRefusal(SaveRefusal::Other, path, why);
}

SaveRefusal refusalOfSystemError(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return SaveRefusal::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return SaveRefusal::FileNotWritable;
    default:
        return SaveRefusal::Other;
    }
}

SaveRefusal refusalOf(const platform::controls::ControlError& e) {
    // The pointer cast gives null for a plain ControlError, such as 53 for a missing file.
    const auto* refusal = dynamic_cast<const TagSaveError*>(&e);
    return refusal != nullptr ? refusal->kind() : SaveRefusal::Other;
}

} // namespace platform::tags

#pragma once

#include <QString>
#include <cstdint>

#include "platform/controls/control_error.h"

namespace platform::tags {

// Why the component refused or failed a write, for the words a person reads: the error's own text
// is for the incidents' list.
enum class SaveRefusal {
    None,
    // A frame of the file that the save cannot keep: nothing written.
    FramesNotKept,
    // Another save, or another station putting back a killed one, holds the sound: nothing
    // written.
    OtherChangeUnderWay,
    // Another program wrote, moved or deleted the file during the save: its bytes are left as it
    // left them and the save's own are taken back.
    ChangedMeanwhile,
    // A killed save left the tag torn and it cannot be put back yet: nothing written.
    TornTag,
    // No room left on the disk (or the user's quota).
    DiskFull,
    // The file takes no write: read-only, or not the user's to write.
    FileNotWritable,
    // The sound's folder takes no new file, where the new version of the file is made.
    FolderNotWritable,
    // Anything else; its cause is in the incidents' list.
    Other,
};

// The number of a refused or failed write: 75, "Path/File access error".
inline constexpr int32_t kFileAccessError = 75;

// Error 75 with its kind.
class TagSaveError : public platform::controls::ControlError {
public:
    TagSaveError(SaveRefusal kind, const QString& description);
    [[nodiscard]] SaveRefusal kind() const { return m_kind; }

private:
    SaveRefusal m_kind;
};

// Error 75, "Path/File access error: <path> (<why>)", of that kind.
[[noreturn]] void raiseRefusal(SaveRefusal kind, const QString& path, const QString& why);

// The kind of a system error (errno) met while writing a file.
SaveRefusal refusalOfSystemError(int error);

// The kind of an error the component raised: Other for one without a kind.
SaveRefusal refusalOf(const platform::controls::ControlError& e);

} // namespace platform::tags

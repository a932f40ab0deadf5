#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include <sys/types.h>

namespace platform::win {

// Why a file could not be committed: the system's error number and its own words for it ("No
// space left on device"); the caller adds which file.
struct CommitFailure {
    int errorNumber = 0;
    QString cause;
};

// A file replaced only when its new content is whole. The content goes to a temporary file
// beside the target; every write is checked, and `commit` renames it over the target only when
// all of it reached the file. Until then, and after any failure, the old file stays byte for
// byte and the temporary file is removed. A new target is for the group of its folder (the
// site's), read and write for it whatever the process's mask; a replaced one keeps its group and
// mode, and its owner where the process may give it: a process that may not give the old group
// (a user outside it) leaves the file as it is, and says so. The temporaries that killed writers
// of the same target left beside it (".<name>.fmtmp-XXXXXX", no other name) are removed by the
// next write.
//   WholeFile out(path);                      // a native path
//   if (out.open() && out.write(a) && out.write(b) && out.commit()) { ... } else out.failure()
class WholeFile {
public:
    struct Options {
        // The new content is on the disk before it replaces the old file. Off for files that are
        // rewritten many times a second and worth little if a crash loses them.
        bool durable = true;
        // A target that is there but not writable is refused, as the system refuses to write
        // into it.
        bool refuseReadOnly = true;
    };

    explicit WholeFile(QString nativePath);
    WholeFile(QString nativePath, Options options);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Before `open`: the new file, whether it replaces one or not, is for the group of its folder
    // (the site's) with exactly `mode`, whatever the old file's group and mode or the process's
    // mask; the group's bits are dropped where this process may not give that group. For a file
    // that must never be open to other users, such as one of passwords.
    void setSiteMode(mode_t mode) { m_siteMode = mode; }
    // Creates the temporary file; false when the folder is missing or refuses a new file, or the
    // target is read-only.
    [[nodiscard]] bool open();
    // Writes all the bytes (short writes are continued); false on the first failure, after
    // which every call fails and nothing is replaced.
    [[nodiscard]] bool write(QByteArrayView bytes);
    // Puts the new file in place of the old one; false, with the old one kept, when any write
    // failed or the content could not be made durable or renamed.
    [[nodiscard]] bool commit();
    // Drops the new content; the old file stays.
    void cancel();

    // The failure that stopped the file; empty while none happened.
    const std::optional<CommitFailure>& failure() const { return m_failure; }

private:
    bool fail(int errorNumber, const QString& what);

    QString m_path;
    QString m_target;
    QString m_temporary;
    Options m_options;
    std::optional<mode_t> m_siteMode;
    int m_fd = -1;
    std::optional<CommitFailure> m_failure;
};

// The program's own temporary files, beside the file `name` they stand in for:
// ".<name>.fmtmp-" and six letters or digits. Every writer names its temporaries so, and the
// sweeps of leftovers take no other name, whatever its age.
inline constexpr char kTemporaryMark[] = ".fmtmp-";
inline constexpr int kTemporaryRandomLength = 6;
[[nodiscard]] bool isTemporaryNameOf(QByteArrayView entry, QByteArrayView name);

// Writes `bytes` as the whole new content of the file at a native path; the failure when the
// old file had to stay.
[[nodiscard]] std::optional<CommitFailure> commitWholeFile(const QString& nativePath,
                                                           QByteArrayView bytes);
[[nodiscard]] std::optional<CommitFailure>
commitWholeFile(const QString& nativePath, QByteArrayView bytes, WholeFile::Options options);

} // namespace platform::win

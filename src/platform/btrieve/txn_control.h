#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace platform::btrieve {

// The transaction control file of this process in one folder: a plain file of lines, "begin"
// with a transaction's id and files before any of them commits, "done" once all of them did.
// A "done" line is the decision: a file that still keeps the before-images of a transaction
// rolls them back unless the transaction's control file says it is done.
//
// The file is this process's alone, so no other process waits on it, and it is held under an
// exclusive lock for the process's life: a control file that can be locked is one whose owner
// ended, and only then may another process settle the transactions it names.
class TransactionControl {
public:
    enum class Outcome { Done, NotDone, OwnerRunning, Unreadable };

    TransactionControl() = default;
    // Removes the file when no record file can still need it.
    ~TransactionControl();
    TransactionControl(const TransactionControl&) = delete;
    TransactionControl& operator=(const TransactionControl&) = delete;

    // Makes the file in `folder` the first time, with the group of the record file `guarded`;
    // status 38 when it cannot be made.
    [[nodiscard]] int16_t open(const QString& folder, const QString& guarded);
    const QString& path() const { return m_path; }
    // Each durable once it returns; status 38 when not.
    [[nodiscard]] int16_t begin(int64_t transaction, const QStringList& files);
    [[nodiscard]] int16_t markDone(int64_t transaction);
    // A record file may keep before-images of a transaction named here for good: the file stays
    // whole, also once the process ends.
    void leaveBehind() { m_leftBehind = true; }
    // Every record file dropped its before-images of the transactions named here: the file
    // starts empty again, unless some were left behind.
    void allSettled();

    // What the control file at `path` says of `transaction`. A missing file never said done.
    [[nodiscard]] static Outcome outcomeOf(const QString& path, int64_t transaction);

    // The same, read also while the owner runs: a transaction said done is decided whoever
    // holds the file, one not said done is undecided while its owner runs and abandoned once it
    // ended (then its before-images go back).
    enum class Decision { Done, Undecided, Abandoned, Unreadable };
    [[nodiscard]] static Decision decisionOf(const QString& path, int64_t transaction);

    // Whether the record file at a path may still keep before-images of a transaction; true
    // when that cannot be told.
    using KeepsImages = std::function<bool(const QString& file, int64_t transaction)>;
    // Removes the control file at `path` when its owner has ended and no record file can need
    // it any more: every transaction it says done was dropped by each file it wrote. A
    // transaction it does not say done is undone as well without the file.
    static void removeIfUnneeded(const QString& path, const KeepsImages& keeps);
    // The same for every control file in `folder`; this process's own stay.
    static void removeUnneededIn(const QString& folder, const KeepsImages& keeps);

private:
    [[nodiscard]] int16_t append(const QByteArray& line, bool durable);

    QString m_path;
    int m_fd = -1;
    // Some record file may still keep before-images that this file decides on.
    bool m_needed = false;
    // A transaction ended with before-images left in a file.
    bool m_leftBehind = false;
};

} // namespace platform::btrieve

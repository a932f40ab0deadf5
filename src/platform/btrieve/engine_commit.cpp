// The end of a transaction that wrote several files. Each file commits on its own, so a process
// ended between two commits would leave one file new and one old; the files therefore first
// keep, inside their own commits, the before-images of the records the transaction changed,
// and the transaction's control file decides: once it says done, the files drop them with their
// next such commit or when the process lets them go; a file opened later with before-images of
// a transaction not done puts them back (BtrFile::recover).
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <limits>

#include "platform/btrieve/engine.h"

namespace platform::btrieve {

namespace {

std::function<void(RecordEngine::CommitStep)>& commitObserver() {
    static std::function<void(RecordEngine::CommitStep)> observer;
    return observer;
}

void reach(RecordEngine::CommitStep step) {
    if (const auto& observer = commitObserver()) {
        observer(step);
    }
}

// Puts back what the committed files wrote; true when every one of them did.
bool undoCommitted(const std::vector<BtrFile*>& files, size_t committed, int64_t transaction) {
    bool undone = true;
    for (size_t f = 0; f < committed; ++f) {
        undone = files[f]->settle(transaction, true) == status::Success && undone;
    }
    return undone;
}

} // namespace

void RecordEngine::setCommitObserver(std::function<void(CommitStep)> observer) {
    commitObserver() = std::move(observer);
}

int16_t RecordEngine::commitAcross(const std::vector<BtrFile*>& files) {
    const auto rollBackAll = [&files](int16_t result) {
        for (BtrFile* file : files) {
            if (file->inTransaction()) {
                file->rollback();
            }
        }
        return result;
    };
    // Beside the first file written: every station that reaches that file reaches it too.
    const QString folder = QFileInfo(files.front()->path()).absolutePath();
    std::unique_ptr<TransactionControl>& control = m_controls[folder];
    if (!control) {
        control = std::make_unique<TransactionControl>();
    }
    if (control->open(folder) != status::Success) {
        return rollBackAll(status::TransactionControlFileIoError);
    }
    int64_t transaction = 0;
    while (transaction == 0) {
        transaction = static_cast<int64_t>(QRandomGenerator::system()->generate64() &
                                           std::numeric_limits<int64_t>::max());
    }
    QStringList paths;
    for (const BtrFile* file : files) {
        paths.append(file->path());
    }
    if (control->begin(transaction, paths) != status::Success) {
        return rollBackAll(status::TransactionControlFileIoError);
    }
    for (BtrFile* file : files) {
        const int16_t kept = file->keepBeforeImages(transaction, control->path());
        if (kept != status::Success) {
            return rollBackAll(kept);
        }
    }
    reach(CommitStep::Recorded);
    for (size_t f = 0; f < files.size(); ++f) {
        const int16_t committed = files[f]->commit();
        if (committed != status::Success) {
            rollBackAll(committed);
            if (!undoCommitted(files, f, transaction)) {
                control->leaveBehind();
            }
            return committed;
        }
        reach(CommitStep::FileCommitted);
    }
    // The decision: from here the transaction is done, whatever ends the process.
    if (control->markDone(transaction) != status::Success) {
        if (!undoCommitted(files, files.size(), transaction)) {
            control->leaveBehind();
        }
        return status::TransactionControlFileIoError;
    }
    reach(CommitStep::Decided);
    // Dropped later, without a commit of their own.
    for (BtrFile* file : files) {
        file->keepUntilLater(transaction);
    }
    return status::Success;
}

} // namespace platform::btrieve

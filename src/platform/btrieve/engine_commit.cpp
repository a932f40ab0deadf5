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
    if (control->open(folder, files.front()->path()) != status::Success) {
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
            return undoCommitted(files, f, transaction) ? committed : status::UnrecoverableError;
        }
        reach(CommitStep::FileCommitted);
    }
    // The decision: from here the transaction is done, whatever ends the process.
    if (control->markDone(transaction) != status::Success) {
        return undoCommitted(files, files.size(), transaction)
                   ? status::TransactionControlFileIoError
                   : status::UnrecoverableError;
    }
    reach(CommitStep::Decided);
    // Dropped later, without a commit of their own.
    for (BtrFile* file : files) {
        file->keepUntilLater(transaction);
    }
    return status::Success;
}

bool RecordEngine::undoCommitted(const std::vector<BtrFile*>& files, size_t committed,
                                 int64_t transaction) {
    bool allBack = true;
    for (size_t f = 0; f < committed; ++f) {
        int notPutBack = 0;
        const int16_t undone = files[f]->settle(transaction, true, &notPutBack);
        // Records that could not go back keep their before-images in the file, named under
        // this transaction, which its control file never says done: trying again would only
        // meet the same record, and every later look at the file reports them.
        if (undone != status::Success) {
            m_pendingUndo.push_back({files[f], nullptr, transaction});
        }
        allBack = allBack && notPutBack == 0;
    }
    if (!m_pendingUndo.empty()) {
        m_undoRetry.start();
    }
    return allBack;
}

int16_t RecordEngine::retryUndo() {
    int16_t result = status::Success;
    for (size_t p = 0; p < m_pendingUndo.size();) {
        PendingUndo& pending = m_pendingUndo[p];
        int notPutBack = 0;
        if (pending.file->inTransaction() ||
            pending.file->settle(pending.transaction, true, &notPutBack) != status::Success) {
            ++p;
            continue;
        }
        if (notPutBack > 0) {
            result = status::UnrecoverableError;
        }
        m_pendingUndo.erase(m_pendingUndo.begin() + static_cast<std::ptrdiff_t>(p));
    }
    if (m_pendingUndo.empty()) {
        m_undoRetry.stop();
    }
    return result;
}

void RecordEngine::retryUndoWhileIdle() {
    // Said at the next read or write, as when a call tried it.
    if (retryUndo() != status::Success) {
        m_reportUndo = true;
    }
}

} // namespace platform::btrieve

#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "common/date_vb.h"

// The converted sounds of the automatic podcast waiting for their deletion.
namespace publishing {

class DeferredDeletion {
public:
    // `path` is due at `due`; arming a path again moves its due time.
    void arm(const QString& path, const common::DateVb& due);
    // The paths due at `now`, taken off the list; none while a run is in progress.
    [[nodiscard]] QStringList takeDue(const common::DateVb& now);
    [[nodiscard]] bool empty() const { return m_pending.empty(); }
    // True when `path` waits for its deletion: an earlier run made it.
    [[nodiscard]] bool pending(const QString& path) const;
    void clear() { m_pending.clear(); }

    // A run of the automatic podcast holds its files: nothing is due until it ends.
    void beginRun() { ++m_runs; }
    void endRun() { --m_runs; }
    [[nodiscard]] bool runInProgress() const { return m_runs > 0; }

    // Holds a run for the life of the object.
    class RunHold {
    public:
        explicit RunHold(DeferredDeletion& deletion)
            : m_deletion(deletion) {
            m_deletion.beginRun();
        }
        ~RunHold() { m_deletion.endRun(); }
        RunHold(const RunHold&) = delete;
        RunHold& operator=(const RunHold&) = delete;

    private:
        DeferredDeletion& m_deletion;
    };

private:
    struct Pending {
        QString path;
        common::DateVb due;
    };
    std::vector<Pending> m_pending;
    int m_runs = 0;
};

} // namespace publishing

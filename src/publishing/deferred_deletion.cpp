/*
 * Keeps one entry per path, compared without regard to case, and gives each out once when its time
 * has come. Runs are counted, so overlapping ones hold back every path until the last ends.
 */
#include "publishing/deferred_deletion.h"

#include <algorithm>

namespace publishing {

void DeferredDeletion::arm(const QString& path, const common::DateVb& due) {
    const auto same = std::ranges::find_if(m_pending, [&](const Pending& p) {
        return p.path.compare(path, Qt::CaseInsensitive) == 0;
    });
    if (same != m_pending.end()) {
        same->due = due;
        return;
    }
    m_pending.push_back({path, due});
}

bool DeferredDeletion::pending(const QString& path) const {
    return std::ranges::any_of(m_pending, [&](const Pending& p) {
        return p.path.compare(path, Qt::CaseInsensitive) == 0;
    });
}

QStringList DeferredDeletion::takeDue(const common::DateVb& now) {
    QStringList due;
    if (runInProgress()) {
        return due;
    }
    std::erase_if(m_pending, [&](const Pending& p) {
        // A path whose due time equals `now` is taken; the others keep their order.
        if (now < p.due) {
            return false;
        }
        due << p.path;
        return true;
    });
    return due;
}

} // namespace publishing

#pragma once

// A save of a sound by another process, held in the middle of its change.
#include <QString>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/tags/tag_journal.h"
#include "tag_change.h"

namespace tagtest {

inline const QString kOtherTitle = QStringLiteral("Autre programme");

// A save of the sound by another process (a new title and cover, both tags), held from the
// moment its change is recorded, before any byte of the file changes, until `finish`.
class HeldSave {
public:
    HeldSave(const QString& folder, const QString& file) {
        int ready[2] = {-1, -1};
        int go[2] = {-1, -1};
        if (::pipe(ready) != 0 || ::pipe(go) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            // In place, under its journal (as where the folder takes no new file), which readings
            // meanwhile find under way.
            savedInPlaceFor(platform::tags::ChangeStep::JournalNamed);
            platform::tags::setChangeStepWatcher(
                [&, held = false](platform::tags::ChangeStep step) mutable {
                    if (step == platform::tags::ChangeStep::JournalNamed && !held) {
                        held = true;
                        char c = 'h';
                        static_cast<void>(::write(ready[1], &c, 1));
                        static_cast<void>(::read(go[0], &c, 1));
                    }
                });
            endWithResultOf([&] { return saveNewTitleAndCover(folder, file, kOtherTitle); });
        }
        ::close(ready[1]);
        ::close(go[0]);
        m_go = go[1];
        // One byte once the change is recorded; none when the child ended before.
        char c = 0;
        m_held = m_pid > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    HeldSave(const HeldSave&) = delete;
    HeldSave& operator=(const HeldSave&) = delete;
    ~HeldSave() {
        if (m_pid > 0) {
            static_cast<void>(finish());
        }
    }

    bool held() const { return m_held; }

    // Lets the save go on to its end; its exit code (the error number when it failed).
    int finish() {
        ::close(m_go);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_go = -1;
    bool m_held = false;
};

} // namespace tagtest

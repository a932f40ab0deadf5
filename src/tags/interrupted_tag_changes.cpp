/*
 * Settles tag saves that were cut short and logs how each one ended. The platform layer does the
 * repair; the reporter registered by logSettledTagChanges turns its outcomes into log lines, so it
 * must be registered before the first settling. Readers of a sound call settleBeforeReading and
 * obey its answer.
 */
#include "tags/interrupted_tag_changes.h"

#include "common/lib_public_log.h"
#include "platform/tags/tag_journal.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;
using platform::tags::SettledChange;

namespace tags {

namespace {

QString lineOf(const SettledChange& settled) {
    const QString file = platform::win::fromNativePath(settled.file);
    switch (settled.outcome) {
    case SettledChange::Outcome::Undone:
        return u"Tag mp3: Interrupted save undone: "_s + file;
    case SettledChange::Outcome::SetAside:
        return u"Tag mp3: Err: Interrupted save not undone, the file changed since: "_s + file +
               u" ("_s + settled.why + u"); journal set aside: "_s + settled.journal;
    case SettledChange::Outcome::Pending:
        return u"Tag mp3: Err: Interrupted save still pending: "_s + file + u" ("_s + settled.why +
               u")"_s;
    case SettledChange::Outcome::Nothing:
        break;
    }
    // An outcome of Nothing has no line to give, so the text is empty.
    return {};
}

} // namespace

void logSettledTagChanges() {
    platform::tags::setSettledChangeReporter([](const SettledChange& settled) {
        // Only an undone save is logged as a normal event; the other outcomes set the error
        // argument.
        Lib_Public::TraceLog(-1, -1, -1, lineOf(settled),
                             settled.outcome != SettledChange::Outcome::Undone, true);
    });
}

void settleTagChangesAtStart() {
    static_cast<void>(platform::tags::settleAllInterruptedChanges());
}

bool settleBeforeReading(int16_t NoZone, const QString& path, SettledChange* found) {
    // A blank path has no journal to look for; `found` is left untouched.
    if (path.trimmed().isEmpty()) {
        return true;
    }
    const SettledChange settled =
        platform::tags::settleInterruptedChange(platform::win::toNativePath(path));
    if (found != nullptr) {
        *found = settled;
    }
    // A journal set aside also lets the reading go on: only Pending forbids it.
    if (settled.outcome != SettledChange::Outcome::Pending) {
        return true;
    }
    Lib_Public::TraceLog(NoZone, -1, -1,
                         u"Tag mp3: Err: Sound not read, its tag is torn: "_s + path, true);
    return false;
}

} // namespace tags

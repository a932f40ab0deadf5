#pragma once

#include <QString>
#include <cstdint>

// A tag save killed in the middle leaves its sound torn and a journal of the old bytes beside it,
// where every station of the site finds it (platform/tags/tag_journal.h). Any station settles it
// before any road of it reads the sound, and the program settles those of its user's own folder
// at its start, so that what it converts, plays or publishes holds the old tag or the new one
// whole.
namespace platform::tags {
struct SettledChange;
}

namespace tags {

// The program's log gets a line for each journal settled, wherever it was found.
void logSettledTagChanges();

// At the start: every pending journal of the user's own folder is played back, or set aside when
// its file was written since.
void settleTagChangesAtStart();

// Before a road reads the sound at `path` (a Windows path): its pending journal, if any, is
// settled first. False when one stays pending (a save under way, a file that cannot be written
// back): the road must not read the sound; the incident is logged. `settled`, when given, takes
// what the look found.
bool settleBeforeReading(int16_t NoZone, const QString& path,
                         platform::tags::SettledChange* settled = nullptr);

} // namespace tags

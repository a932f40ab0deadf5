#pragma once

#include <QHash>
#include <QString>
#include <cstdint>

// What tells a stored show or episode from another record that took its code once it was
// deleted: a new code is the last code plus one, so the newest record's code goes to the next
// new record. A page remembers which record it was filled from, and a save writes only into
// that record.
namespace records {

// The record engine's id of the record, which the engine never gives to another record of the
// file, and for an episode its creation stamp, set once when it was first stored and kept by
// every program that saves it. Either may be unknown: id 0 (an engine that cannot tell), a
// blank stamp (a show, or an episode stored before the stamp was in use).
struct RecordIdentity {
    int64_t recordId = 0;
    QString created;
    // An episode's show code (trimmed), which tells an episode made again from a new episode of
    // another show created in the same second.
    QString show;
};

// Whether `stored`, found under the page's code, is the record the page was filled from: every
// part known on both sides is the same. The stamp tells apart records of one id given twice by
// an engine of an older program; the id, two episodes with one stamp (a program that did not
// clear its buffer before an insert copied the last one read). A page that knows nothing of its
// record cannot say it is this one: an unknown identity matches no record.
[[nodiscard]] bool sameRecord(const RecordIdentity& page, const RecordIdentity& stored);
// Whether `stored` is the page's episode deleted and made again elsewhere ("La recréer ? Oui"):
// another record, which kept the episode's creation stamp and its show.
[[nodiscard]] bool madeAgain(const RecordIdentity& page, const RecordIdentity& stored);
[[nodiscard]] bool isUnknown(const RecordIdentity& identity);

// The identity of the record in the buffer of grid `Idx`'s file (0 shows, 1 episodes), as the
// last read or write of that file left it.
[[nodiscard]] RecordIdentity identityOfCurrent(int16_t Idx, int16_t NoZone, int32_t station);

// The record each row of grid `Idx` was filled from, by the row's code (trimmed); made again
// at each fill of the grid, kept up to date by the saves.
[[nodiscard]] QHash<QString, RecordIdentity>& rowIdentities(int16_t Idx);
// The record page `Idx` was last filled from or saved into.
[[nodiscard]] RecordIdentity& shownIdentity(int16_t Idx);
// The record the page would write into under `code`: the one it was filled from when it shows
// that code's row, else the one that row was filled from.
[[nodiscard]] RecordIdentity pageIdentity(int16_t Idx, const QString& code);
// The show each episode row and the episode page were filled under, by the show's code
// (trimmed): read from the file when the episode grid is filled for one show, else the show
// grid's. An episode is written only under that record of its show.
[[nodiscard]] QHash<QString, RecordIdentity>& showsOfEpisodes();
// Forgets every row's and page's record, as at start.
void forgetIdentities();

} // namespace records

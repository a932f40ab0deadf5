#pragma once

#include <QString>
#include <cstdint>

// The deletes of the record commands, through the call layer: which records go, in which order,
// and what a failure leaves.
namespace records {

// The base, station and caller text of a command's database calls.
struct DeleteCalls {
    int16_t zone = 0;
    int16_t station = 1;
    QString source;
};

// Deletes the record of file `file` whose key 0 is `code`; one already gone is no failure. A
// failed read or delete is reported. True when no such record is left.
bool deleteByCode(const DeleteCalls& calls, int16_t file, const QString& code);

// Deletes the episodes of show `code` in one transaction of the episodes' file, so that a
// process ended on the way leaves them all. A failing read or delete ends the loop: what was
// deleted before it is committed and the failure reported. True when none is left.
bool deleteEpisodesOf(const DeleteCalls& calls, const QString& code);

} // namespace records

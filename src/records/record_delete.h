#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// The deletes of the record commands, through the call layer: which records go, in which order,
// and what a failure leaves.
namespace records {

// The base, station and caller text of a command's database calls.
struct DeleteCalls {
    int16_t zone = 0;
    int16_t station = 1;
    QString source;
};

// Whether the record just read under a command's code is the one the command means: another
// record may have taken the code after that one was deleted. Empty: whatever record has it.
using IsMeant = std::function<bool()>;

// What a delete left: the record meant is not in the file any more (deleted now or before);
// another record holds its code, and stays with everything of it; or a failure, reported.
enum class Deleted : uint8_t { Gone, AnotherKept, Failed };

// Deletes the record of file `file` whose key 0 is `code`; one already gone is no failure, and
// another that took its code since stays. A failed read or delete is reported.
Deleted deleteByCode(const DeleteCalls& calls, int16_t file, const QString& code,
                     const IsMeant& isMeant = {});

// Deletes show `code`, its image record (through `deleteImage`, true when none is left) and its
// episodes in one transaction: after a failure, or a process ended at any moment, the show, its
// image record and all of its episodes are all there or all gone. Inside a transaction already
// open they are that transaction's, committed with it. A show that took the code after the one
// meant was deleted stays, with its image record and episodes. Failures are reported.
Deleted deleteShow(const DeleteCalls& calls, const QString& code,
                   const std::function<bool()>& deleteImage, const IsMeant& isMeant = {});

} // namespace records

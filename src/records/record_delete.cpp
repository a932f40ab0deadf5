#include "records/record_delete.h"

#include "common/lib_public_texte.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/record_files.h"
#include "platform/btrieve/btrcall.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace records {

namespace {

using db::kCodeLength;
using db::kEpisodesFile;
using db::kShowEpisodeKeyLength;
using db::kShowsFile;

int16_t call(const DeleteCalls& calls, int16_t operation, int16_t key, int16_t file) {
    db::BTRieve(calls.zone, operation, db::PbSBtrCle, key, file, calls.station, calls.source);
    return db::PbIBtrStatus;
}

void report(const DeleteCalls& calls, int16_t file, const QString& code) {
    db::reportUnlessReported(calls.zone, file, code, calls.source);
}

enum class Pass { AllGone, Failed };

// The first episode left each time, from the range's low key; ends at the end of the range or
// at the first failure, which it reports.
Pass deleteEachEpisode(const DeleteCalls& calls, const QString& code) {
    const QString show = Lib_Public::Calibre(code, u" "_s, kCodeLength);
    const db::KeyRange range = db::prefixRange(show, kShowEpisodeKeyLength);
    for (;;) {
        db::PbSBtrCle = range.start;
        const int16_t status = call(calls, op::GetGreaterOrEqual, 1, kEpisodesFile);
        if (status == st::EndOfFile ||
            (status == st::Success && db::keyPastEnd(db::PbSBtrCle, range.end))) {
            return Pass::AllGone;
        }
        if (status != st::Success || call(calls, op::Delete, 1, kEpisodesFile) != st::Success) {
            report(calls, kEpisodesFile, code);
            return Pass::Failed;
        }
    }
}

enum class Removal { Removed, Absent, Another, Failed };

Removal removeByCode(const DeleteCalls& calls, int16_t file, const QString& code,
                     const IsMeant& isMeant) {
    db::PbSBtrCle = code;
    const int16_t read = call(calls, op::GetEqual, 0, file);
    if (read == st::KeyNotFound) {
        return Removal::Absent;
    }
    if (read == st::Success && isMeant && !isMeant()) {
        return Removal::Another;
    }
    if (read != st::Success || call(calls, op::Delete, 0, file) != st::Success) {
        report(calls, file, code);
        return Removal::Failed;
    }
    return Removal::Removed;
}

} // namespace

Deleted deleteByCode(const DeleteCalls& calls, int16_t file, const QString& code,
                     const IsMeant& isMeant) {
    switch (removeByCode(calls, file, code, isMeant)) {
    case Removal::Removed:
    case Removal::Absent:
        return Deleted::Gone;
    case Removal::Another:
        return Deleted::AnotherKept;
    case Removal::Failed:
        break;
    }
    return Deleted::Failed;
}

Deleted deleteShow(const DeleteCalls& calls, const QString& code,
                   const std::function<bool()>& deleteImage, const IsMeant& isMeant) {
    const bool own = !db::PbBBtrTransaction;
    if (own && call(calls, op::BeginTransaction, 0, kEpisodesFile) != st::Success) {
        report(calls, kEpisodesFile, code);
        return Deleted::Failed;
    }
    // The show goes first, which makes the shows' file this transaction's until its end. A
    // station saves an episode only under that same lock, taken at its look at the show: it
    // waits for this delete and finds the show gone, or this delete waits for its save and
    // then finds the episode among the show's.
    // Under the code of a show deleted meanwhile and given again, the image record and the
    // episodes are the other show's.
    const Removal show = removeByCode(calls, kShowsFile, code, isMeant);
    const bool gone = show == Removal::Another || (show != Removal::Failed && deleteImage() &&
                                                   deleteEachEpisode(calls, code) == Pass::AllGone);
    const Deleted done = show == Removal::Another ? Deleted::AnotherKept : Deleted::Gone;
    if (!own) {
        return gone ? done : Deleted::Failed;
    }
    if (!gone) {
        static_cast<void>(call(calls, op::AbortTransaction, 0, kEpisodesFile));
        return Deleted::Failed;
    }
    // A commit that fails was reported and leaves everything in place.
    return call(calls, op::EndTransaction, 0, kEpisodesFile) == st::Success ? done
                                                                            : Deleted::Failed;
}

} // namespace records

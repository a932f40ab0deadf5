/*
 * Identities live in function-local statics for the whole process: one map of rows and one page
 * entry per grid, plus a map of the episodes' shows. Callers fill them through the returned
 * references, pageIdentity picks the one that applies to a code, and sameRecord or madeAgain
 * compares it with what identityOfCurrent reads from the buffer.
 */
#include "records/record_identity.h"

#include <array>

#include "common/errors.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/record_files.h"
#include "records/carte_detail.h"

namespace records {

namespace {

using Lib_Data_BTRieve::kEpisodesFile;
using Lib_Data_BTRieve::kShowsFile;

// Every per-grid lookup passes through here, so an index other than 0 or 1 raises an error before
// any array is touched.
size_t gridIndex(int16_t Idx) {
    if (Idx != 0 && Idx != 1) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    return static_cast<size_t>(Idx);
}

std::array<QHash<QString, RecordIdentity>, 2>& identitiesOfRows() {
    static std::array<QHash<QString, RecordIdentity>, 2> rows;
    return rows;
}

QHash<QString, RecordIdentity>& identitiesOfEpisodesShows() {
    static QHash<QString, RecordIdentity> shows;
    return shows;
}

std::array<RecordIdentity, 2>& identitiesOfPages() {
    static std::array<RecordIdentity, 2> pages;
    return pages;
}

// A stamp as stored: blanks and NUL bytes, or a zero stamp, are no stamp.
QString stampOf(const QString& stored) {
    QString stamp = stored;
    stamp.remove(QChar(0));
    stamp = stamp.trimmed();
    // Text that is not a number also converts to 0 and so counts as no stamp.
    return stamp.toLongLong() == 0 ? QString() : stamp;
}

} // namespace

bool isUnknown(const RecordIdentity& identity) {
    return identity.recordId == 0 && identity.created.isEmpty();
}

bool sameRecord(const RecordIdentity& page, const RecordIdentity& stored) {
    if (isUnknown(page)) {
        return false;
    }
    // A part decides only when both sides know it: ids 7 and 9 differ at once, while 7 against 0
    // leaves the answer to the stamps.
    if (page.recordId != 0 && stored.recordId != 0 && page.recordId != stored.recordId) {
        return false;
    }
    return page.created.isEmpty() || stored.created.isEmpty() || page.created == stored.created;
}

// Unlike sameRecord, every part must be known on both sides. Ids 12 and 15 with one stamp and one
// show are an episode made again.
bool madeAgain(const RecordIdentity& page, const RecordIdentity& stored) {
    return !page.created.isEmpty() && page.created == stored.created && !page.show.isEmpty() &&
           page.show == stored.show && page.recordId != 0 && stored.recordId != 0 &&
           page.recordId != stored.recordId;
}

RecordIdentity identityOfCurrent(int16_t Idx, int16_t NoZone, int32_t station) {
    const int16_t file = gridIndex(Idx) == 0 ? kShowsFile : kEpisodesFile;
    RecordIdentity identity;
    identity.recordId = Lib_Data_BTRieve::currentRecordId(NoZone, station, file);
    // A show gets neither stamp nor show code, so its record id alone identifies it.
    if (Idx == 1) {
        identity.created = stampOf(
            Lib_Data_BTRieve::PbTBtrBuf044.text(Lib_Data_BTRieve::TBtrBuf044::DateCreation));
        identity.show =
            Lib_Data_BTRieve::PbTBtrBuf044.text(Lib_Data_BTRieve::TBtrBuf044::IdEmission).trimmed();
    }
    return identity;
}

QHash<QString, RecordIdentity>& rowIdentities(int16_t Idx) {
    return identitiesOfRows().at(gridIndex(Idx));
}

RecordIdentity& shownIdentity(int16_t Idx) {
    return identitiesOfPages().at(gridIndex(Idx));
}

RecordIdentity pageIdentity(int16_t Idx, const QString& code) {
    const QStringList& shown = shownCells(Idx);
    // The page's own identity comes first, since the row's may have been replaced by a later fill
    // of the grid.
    if (!shown.isEmpty() && shown.first() == code) {
        return shownIdentity(Idx);
    }
    // A code with no row gives a default identity, which isUnknown accepts and sameRecord
    // therefore refuses. The lookup adds nothing to the map.
    return rowIdentities(Idx).value(code.trimmed());
}

QHash<QString, RecordIdentity>& showsOfEpisodes() {
    return identitiesOfEpisodesShows();
}

void forgetIdentities() {
    showsOfEpisodes().clear();
    for (int16_t Idx : {int16_t{0}, int16_t{1}}) {
        rowIdentities(Idx).clear();
        shownIdentity(Idx) = RecordIdentity();
    }
}

} // namespace records

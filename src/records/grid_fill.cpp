/*
 * Prepares the filling of a grid in three separate pieces: the key range to scan, the list entries
 * with their order, and a compact copy of each record's bytes. An entry is one string whose code
 * is found by position, so building, sorting and splitting it all depend on kTitleLength. Entries
 * must therefore carry the title at its full stored width.
 */
#include "records/grid_fill.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <numeric>

#include "database/record_files.h"

namespace records {

namespace {

using Lib_Data_BTRieve::kEpisodesFile;
using Lib_Data_BTRieve::kShowsFile;
constexpr int kTitleLength = 60;
using Lib_Data_BTRieve::kCodeLength;
using Lib_Data_BTRieve::kShowEpisodeKeyLength;

} // namespace

std::optional<FillSelection> fillSelection(int16_t Idx, const QString& showKeyStart,
                                           const QString& titleStart) {
    namespace db = Lib_Data_BTRieve;
    if (Idx == 0) {
        return FillSelection{kShowsFile, 1, db::prefixRange(titleStart, kTitleLength)};
    }
    // Blanks are trimmed for the test only; the range takes showKeyStart untrimmed, since its
    // blanks are part of the key.
    if (Idx == 1 && !showKeyStart.trimmed().isEmpty()) {
        return FillSelection{kEpisodesFile, 1,
                             db::prefixRange(showKeyStart, kShowEpisodeKeyLength)};
    }
    if (Idx == 1) {
        return FillSelection{kEpisodesFile, 2, db::prefixRange(titleStart, kTitleLength)};
    }
    return std::nullopt;
}

QString fillEntry(const QString& storedTitle, const QString& storedCode) {
    return storedTitle + storedCode;
}

QString codeOfEntry(const QString& entry) {
    return entry.mid(kTitleLength, kCodeLength);
}

HeldRecord::HeldRecord(const QByteArray& image)
    : m_length(image.size()) {
    qsizetype kept = image.size();
    // Only one kind of ending byte is dropped, the one found last. "AB" and two blanks keeps 2
    // bytes of 4; "AB", a blank and a NUL keeps 3, the blank included.
    if (kept > 0 && (image.back() == ' ' || image.back() == '\0')) {
        m_pad = image.back();
        while (kept > 0 && image[kept - 1] == m_pad) {
            --kept;
        }
    }
    m_kept = image.left(kept);
}

void HeldRecord::restoreInto(QByteArray& image) const {
    // The resize comes first so that the copy and the padding, which together make m_length bytes,
    // fit in the image. A default-constructed record empties it.
    image.resize(m_length);
    std::memcpy(image.data(), m_kept.constData(), static_cast<size_t>(m_kept.size()));
    std::memset(image.data() + m_kept.size(), m_pad, static_cast<size_t>(m_length - m_kept.size()));
}

void sortEntries(std::vector<QString>& entries) {
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const QString& entry : entries) {
        keys.push_back(collator.sortKey(entry.left(kTitleLength)));
    }
    // Positions are sorted instead of the entries, so that keys[i] keeps matching entries[i] while
    // each title's collation key is computed just once.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int byTitle = keys[a].compare(keys[b]);
        if (byTitle != 0) {
            return byTitle < 0;
        }
        return entries[a].mid(kTitleLength) < entries[b].mid(kTitleLength);
    });
    std::vector<QString> sorted;
    sorted.reserve(entries.size());
    for (const size_t i : order) {
        sorted.push_back(entries[i]);
    }
    entries = std::move(sorted);
}

} // namespace records
